// Where a site's client sessions live between requests: in this process's
// memory (the default) or in Redis, shared by every server of the site.
//
// A request's session is acquired before its extension runs and kept after
// it returns; in between, the extension reads and writes the session's
// Content under the session's lock and never meets the store. A store that
// cannot be reached therefore fails before the extension runs or after it
// has returned, never in the middle of a page: both calls raise
// ESessionsUnavailable, which the core answers with 503.
//
// A store that waits for a server may also be used without waiting:
// AcquireThen and KeepThen hand on what they get when it comes, so no
// thread sits idle through the round trip.
#pragma once

#include <cstddef>
#include <functional>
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

// What a store hands on without waiting: the result, or the work that
// gets it where blocking is allowed (a second try after a failed
// exchange, or an error to raise).
template <class T>
class TPending {
public:
  static TPending Now(T Value) {
    TPending pending;
    pending.FValue.emplace(std::move(Value));
    return pending;
  }
  static TPending Later(std::function<T()> Work) {
    TPending pending;
    pending.FWork = std::move(Work);
    return pending;
  }
  // Take raises a new E with Message, on the thread that calls it: an
  // exception object is never shared between threads.
  template <class E>
  static TPending Failing(std::string Message) {
    return Later([Message]() -> T { throw E(Message); });
  }
  // Now, or Failing with what Call raises.
  template <class F>
  static TPending Of(F&& Call) {
    try {
      return Now(Call());
    } catch (const ESessionsUnavailable& e) {
      return Failing<ESessionsUnavailable>(e.what());
    } catch (const std::exception& e) {
      return Failing<Exception>(e.what());
    } catch (...) {
      return Failing<Exception>("an error of unknown type");
    }
  }

  bool Ready() const { return FValue.has_value(); }
  // The result, taken: a pending is read once. May block, and raise what
  // the work raises.
  T Take() { return FValue ? std::move(*FValue) : FWork(); }

private:
  std::optional<T> FValue;
  std::function<T()> FWork;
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
  // The same without waiting: Then gets the outcome, at once or on the
  // store's own thread. Then must not block. The store keeps nothing of
  // Lookup after KeepThen returns.
  virtual void AcquireThen(std::string_view CookieId, std::function<void(TPending<TLookup>)> Then);
  // AcquireThen for a thread that must never block or call the store's
  // server itself: true when the store has taken Then and will call it
  // back; false, with Then left alone, when it cannot do so without
  // waiting (the caller then uses AcquireThen where blocking is allowed).
  virtual bool AcquireQueued(std::string_view /*CookieId*/, const std::function<void(TPending<TLookup>)>& /*Then*/) {
    return false;
  }
  // Whether AcquireQueued can ever take a load.
  virtual bool QueuesLoads() const { return false; }
  virtual void KeepThen(const TLookup& Lookup, std::function<void(TPending<TKept>)> Then);
  // Sessions stored; nothing when the store cannot tell right now.
  virtual std::optional<size_t> Count() = 0;
};

// The store [Sessions] Store names. Takes nothing from Config after it returns.
std::unique_ptr<TSessions> MakeSessions(const TServerConfig& Config);

}  // namespace tarvel
