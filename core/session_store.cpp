#include "core/session_store.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "rtl/exception.h"

namespace tarvel {

bool IsSessionId(std::string_view Id) {
  if (Id.size() != 32) return false;
  for (char c : Id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

namespace {

// Forks of this process so far, as seen in the child: counted by a fork
// handler rather than asked of the system (getpid) on every id.
std::atomic<unsigned> gForks{0};

unsigned Forks() {
  static const bool counted = pthread_atfork(nullptr, nullptr, [] { gForks.fetch_add(1); }) == 0;
  (void)counted;
  return gForks.load(std::memory_order_relaxed);
}

// Random bytes from the system's source, fetched for sixteen ids at a time:
// every request without a session cookie gets an id, and a system call for
// each was a measurable part of such a request. Each thread has its own
// bytes; a process forked with some keeps none of them.
class TRandomBits {
public:
  void Take(unsigned char* Out, size_t Count) {
    if (FForks != Forks() || FUsed + Count > sizeof FBits) Refill();
    std::memcpy(Out, FBits + FUsed, Count);
    std::memset(FBits + FUsed, 0, Count);  // an id handed out is not kept
    FUsed += Count;
  }

private:
  void Refill() {
    size_t done = 0;
    while (done < sizeof FBits) {
      ssize_t n = getrandom(FBits + done, sizeof FBits - done, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw Exception(std::string("No random source for session ids: ") + std::strerror(errno));
      done += static_cast<size_t>(n);
    }
    FUsed = 0;
    FForks = Forks();
  }

  unsigned char FBits[256];
  size_t FUsed = sizeof FBits;
  unsigned FForks = 0;
};

}  // namespace

std::string NewSessionId() {
  static thread_local TRandomBits random;
  unsigned char bits[16];
  random.Take(bits, sizeof bits);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(2 * sizeof bits);
  for (unsigned char b : bits) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

std::string SessionCookie(const std::string& Id) {
  return std::string(kSessionCookie) + "=" + Id + "; Path=/; HttpOnly; SameSite=Lax";
}

TMemorySessionStore::TMemorySessionStore(int32_t TimeoutSeconds, int32_t MaxSessions)
    : FTimeout(std::chrono::seconds(TimeoutSeconds)), FMaxSessions(static_cast<size_t>(MaxSessions)) {}

TMemorySessionStore::TLookup TMemorySessionStore::Acquire(std::string_view CookieId) {
  TClock::time_point now = TClock::now();
  {
    std::lock_guard<std::mutex> hold(FLock);
    DropExpired(now);
    if (IsSessionId(CookieId)) {
      auto it = FSessions.find(std::string(CookieId));
      if (it != FSessions.end()) {
        it->second.LastUsed = now;
        FByUse.splice(FByUse.end(), FByUse, it->second.Order);
        return {it->second.Session, it->first, false, {}};
      }
    }
  }
  return {std::make_shared<TIdHTTPSession>(), NewSessionId(), true, {}};
}

TMemorySessionStore::TKept TMemorySessionStore::Keep(const TLookup& Lookup) {
  if (!Lookup.Created) return {};
  {
    std::lock_guard<std::mutex> hold(Lookup.Session->ContentLock());
    if (Lookup.Session->Content().Count() == 0) return {};
  }
  TKept kept{true, false};
  std::lock_guard<std::mutex> hold(FLock);
  if (FSessions.size() >= FMaxSessions) {
    kept.EvictionStarted = !FEvicting;
    FEvicting = true;
    while (!FByUse.empty() && FSessions.size() >= FMaxSessions) Drop(FSessions.find(FByUse.front()));
  }
  FByUse.push_back(Lookup.Id);
  FSessions[Lookup.Id] = {Lookup.Session, TClock::now(), std::prev(FByUse.end())};
  return kept;
}

std::optional<size_t> TMemorySessionStore::Count() {
  std::lock_guard<std::mutex> hold(FLock);
  return FSessions.size();
}

void TMemorySessionStore::Clear() {
  std::lock_guard<std::mutex> hold(FLock);
  FSessions.clear();
  FByUse.clear();
  FEvicting = false;
}

void TMemorySessionStore::Drop(std::unordered_map<std::string, TEntry>::iterator Entry) {
  FByUse.erase(Entry->second.Order);
  FSessions.erase(Entry);
}

// The least recently used come first, so the expired are a prefix.
void TMemorySessionStore::DropExpired(TClock::time_point Now) {
  while (!FByUse.empty()) {
    auto oldest = FSessions.find(FByUse.front());
    if (Now - oldest->second.LastUsed <= FTimeout) break;
    Drop(oldest);
  }
  if (FSessions.size() < FMaxSessions) FEvicting = false;
}

}  // namespace tarvel
