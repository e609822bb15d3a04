#include "core/session_store.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "rtl/exception.h"

namespace tarvel {

namespace {

bool IsSessionId(std::string_view Id) {
  if (Id.size() != 32) return false;
  for (char c : Id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string NewSessionId() {
  unsigned char bits[16];
  size_t done = 0;
  while (done < sizeof bits) {
    ssize_t n = getrandom(bits + done, sizeof bits - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Exception(std::string("No random source for session ids: ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bits) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

std::string SessionCookie(const std::string& Id) {
  return std::string(kSessionCookie) + "=" + Id + "; Path=/; HttpOnly; SameSite=Lax";
}

TSessionStore::TSessionStore(int32_t TimeoutSeconds)
    : FTimeout(std::chrono::seconds(TimeoutSeconds)), FLastSweep(TClock::now()) {}

TSessionStore::TLookup TSessionStore::Acquire(std::string_view CookieId) {
  TClock::time_point now = TClock::now();
  std::lock_guard<std::mutex> hold(FLock);
  DropExpired(now);
  if (IsSessionId(CookieId)) {
    auto it = FSessions.find(std::string(CookieId));
    if (it != FSessions.end() && now - it->second.LastUsed <= FTimeout) {
      it->second.LastUsed = now;
      return {it->second.Session, it->first, false};
    }
  }
  std::string id = NewSessionId();
  auto session = std::make_shared<TIdHTTPSession>();
  FSessions[id] = {session, now};
  return {session, id, true};
}

size_t TSessionStore::Count() {
  std::lock_guard<std::mutex> hold(FLock);
  return FSessions.size();
}

void TSessionStore::Clear() {
  std::lock_guard<std::mutex> hold(FLock);
  FSessions.clear();
}

void TSessionStore::DropExpired(TClock::time_point Now) {
  // A full sweep at most once per timeout keeps the cost per request flat.
  if (Now - FLastSweep < FTimeout) return;
  FLastSweep = Now;
  std::erase_if(FSessions, [&](const auto& entry) { return Now - entry.second.LastUsed > FTimeout; });
}

}  // namespace tarvel
