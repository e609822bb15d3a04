// Client sessions, found by the id in the session cookie. A session that
// has been idle for longer than the timeout is gone; an id that is unknown,
// expired or malformed gets a fresh session with a new id, so a client can
// never choose its own session id. Sessions are shared with the requests
// that use them, so one that expires during a request stays whole until
// that request ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/core_contract/records.h"

namespace tarvel {

inline constexpr std::string_view kSessionCookie = "TarvelSession";

// 128 random bits from the system's random source, as 32 hex digits.
// Raises Exception when the source fails.
std::string NewSessionId();
// The Set-Cookie value that hands Id to the client.
std::string SessionCookie(const std::string& Id);

class TSessionStore {
public:
  using TClock = std::chrono::steady_clock;

  explicit TSessionStore(int32_t TimeoutSeconds);

  struct TLookup {
    std::shared_ptr<TIdHTTPSession> Session;
    std::string Id;
    bool Created = false;  // the client must be sent the new id
  };
  // The session of CookieId, touched; a fresh one when there is none.
  TLookup Acquire(std::string_view CookieId);
  size_t Count();
  void Clear();

private:
  struct TEntry {
    std::shared_ptr<TIdHTTPSession> Session;
    TClock::time_point LastUsed;
  };
  void DropExpired(TClock::time_point Now);

  const TClock::duration FTimeout;
  std::mutex FLock;  // guards FSessions and FLastSweep
  std::unordered_map<std::string, TEntry> FSessions;
  TClock::time_point FLastSweep;
};

}  // namespace tarvel
