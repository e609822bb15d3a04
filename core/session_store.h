// Client sessions in this process's memory, found by the id in the session
// cookie, and the session ids every store hands out. A session that
// has been idle for longer than the timeout is gone; an id that is unknown,
// expired or malformed gets a fresh session with a new id, so a client can
// never choose its own session id. A fresh session is kept (and its cookie
// sent) only once something was written to it, so clients that never use
// one cost nothing after their request. At most MaxSessions are kept; past
// that the least recently used go first. Sessions are shared with the
// requests that use them, so one that is dropped during a request stays
// whole until that request ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/sessions.h"
#include "framework/core_contract/records.h"

namespace tarvel {

inline constexpr std::string_view kSessionCookie = "TarvelSession";

// 128 random bits from the system's random source, as 32 hex digits.
// Raises Exception when the source fails.
std::string NewSessionId();
// The Set-Cookie value that hands Id to the client.
std::string SessionCookie(const std::string& Id);

// True for an id this engine could have made: 32 lower-case hex digits.
bool IsSessionId(std::string_view Id);

class TMemorySessionStore final : public TSessions {
public:
  using TClock = std::chrono::steady_clock;

  TMemorySessionStore(int32_t TimeoutSeconds, int32_t MaxSessions);

  // The session of CookieId, touched; a fresh one when there is none.
  TLookup Acquire(std::string_view CookieId) override;
  // After the request: keeps a fresh session that holds something.
  TKept Keep(const TLookup& Lookup) override;
  std::optional<size_t> Count() override;
  void Clear();

private:
  struct TEntry {
    std::shared_ptr<TIdHTTPSession> Session;
    TClock::time_point LastUsed;
    std::list<std::string>::iterator Order;  // its place in FByUse
  };
  void DropExpired(TClock::time_point Now);
  void Drop(std::unordered_map<std::string, TEntry>::iterator Entry);

  const TClock::duration FTimeout;
  const size_t FMaxSessions;
  std::mutex FLock;  // guards FSessions, FByUse and FEvicting
  std::unordered_map<std::string, TEntry> FSessions;
  std::list<std::string> FByUse;  // ids, least recently used first
  bool FEvicting = false;         // full, dropping the least recently used
};

}  // namespace tarvel
