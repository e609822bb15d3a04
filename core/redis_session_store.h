// Client sessions in Redis, shared by every server of a site. A session is
// one hash, <Prefix><id>, with one field per variable (its name in lower
// case), that expires after SessionTimeout without use.
//
// Each request works on its own copy: Acquire loads the hash, the
// extension reads and writes the copy, and Keep writes back, in one
// transaction, only the variables this request changed, and renews the
// expiry (alone, without waiting for it, when nothing changed). So
// two servers serving one session at once lose no write to different
// variables, and a variable both change ends with the value written back
// last. A session whose last variable is removed is gone.
//
// The server serves requests with AcquireThen (or AcquireQueued) and
// KeepThen: the thread that gives a load or a write-back goes on to other
// requests, and the reply moves the request on from the connection's
// reader thread, or from the event loop whose connection it came on
// (redis_pool.h). A first try that fails leaves the second (on a new
// connection, within the same time) to a worker.
#pragma once

#include <chrono>
#include <string>

#include "core/redis_pool.h"
#include "core/sessions.h"

namespace tarvel {

class TRedisSessionStore final : public TSessions {
public:
  TRedisSessionStore(const TRedisSettings& Settings, std::string Prefix, int32_t TimeoutSeconds);

  TLookup Acquire(std::string_view CookieId) override;
  TKept Keep(const TLookup& Lookup) override;
  void AcquireThen(std::string_view CookieId, std::function<void(TPending<TLookup>)> Then) override;
  bool AcquireQueued(std::string_view CookieId, const std::function<void(TPending<TLookup>)>& Then) override;
  bool QueuesLoads() const override { return true; }
  void KeepThen(const TLookup& Lookup, std::function<void(TPending<TKept>)> Then) override;
  // Counts the keys under the prefix, which walks them all: for the status page only.
  std::optional<size_t> Count() override;

private:
  std::vector<TRedisReply> Exchange(const TRedisBatch& Batch);
  // A batch, shared by its first try and the closure that may make a
  // second one, rather than copied into it.
  using TBatch = std::shared_ptr<const TRedisBatch>;
  // The pool's outcome of Batch, for Then: what Made (a T from the
  // replies) makes of them, or the second try to run where blocking is
  // allowed.
  template <class T, class M>
  TRedisPool::TThen Relay(TBatch Batch, M Made, std::function<void(TPending<T>)> Then);
  // What Exchange brings, once none of the replies is an error; raises
  // ESessionsUnavailable for either.
  template <class F>
  std::vector<TRedisReply> Answered(F&& Exchange) const;
  TRedisBatch LoadCommands(const std::string& Id) const;
  // Then gets the session Load (from LoadCommands) brings.
  TRedisPool::TThen LoadRelay(const std::string& Id, TBatch Load, std::function<void(TPending<TLookup>)> Then);
  static TLookup Loaded(const std::string& Id, const std::vector<TRedisReply>& Replies);
  TRedisBatch KeepCommands(const TLookup& Lookup) const;
  // Renews the expiry of a session the request did not change.
  void Renew(const TLookup& Lookup);
  std::string Key(const std::string& Id) const { return FPrefix + Id; }

  TRedisPool FPool;
  const std::string FPrefix;
  const std::string FTimeoutMs;  // as PEXPIRE takes it
};

}  // namespace tarvel
