// Where a site's client sessions live between requests: in this process's
// memory (the default) or in Redis, shared by every server of the site.
//
// A request's session is acquired before its extension runs and kept after
// it returns; in between, the extension reads and writes the session's
// Content under the session's lock and never meets the store. A store that
// cannot be reached therefore fails before the extension runs or after it
// has returned, never in the middle of a page: both calls raise
// ESessionsUnavailable, which the core answers with 503.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core_contract/records.h"
#include "rtl/exception.h"
#include "rtl/strings.h"

namespace tarvel {

struct TServerConfig;

// The store cannot be reached or refused a command. The message names the
// store and the reason, never a secret.
class ESessionsUnavailable : public Exception {
public:
  using Exception::Exception;
};

class TSessions {
public:
  struct TLookup {
    std::shared_ptr<TIdHTTPSession> Session;
    std::string Id;
    bool Created = false;  // a fresh session, not stored yet
    // The Content as the store handed it out: what the request changed is
    // measured against it. Empty for a store that hands out shared objects.
    TStringList Loaded;
  };
  struct TKept {
    bool SendCookie = false;        // a fresh session was stored: the client needs its id
    bool EvictionStarted = false;   // the store just became full and began dropping sessions
  };

  virtual ~TSessions() = default;
  // The session of CookieId; a fresh one (with a new id) when the id is
  // malformed, unknown or expired, so a client never chooses its own id.
  virtual TLookup Acquire(std::string_view CookieId) = 0;
  // After the request: stores what it changed. A fresh session is stored
  // only once something was written to it.
  virtual TKept Keep(const TLookup& Lookup) = 0;
  // Sessions stored; nothing when the store cannot tell right now.
  virtual std::optional<size_t> Count() = 0;
};

// The store [Sessions] Store names. Takes nothing from Config after it returns.
std::unique_ptr<TSessions> MakeSessions(const TServerConfig& Config);

}  // namespace tarvel
