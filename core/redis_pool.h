// Connections to one Redis server, shared by the connection threads, with
// the batches of requests that run at once sent together.
//
// Each of a few lanes owns one connection. A thread that brings a batch to
// a lane whose connection is busy queues it; the thread whose batch comes
// back first sends everything queued meanwhile in one write and hands each
// thread its own replies. Under load a round trip then serves many requests,
// which saves Redis and this server most of their system calls; a lone
// request still costs one round trip. Batches stay whole and in order on
// the connection, so a MULTI ... EXEC batch is never split.
//
// After a failure the lane's connection is closed, since it most likely
// failed with the server (a restart), and what was in flight is tried once
// more on a new connection; so the pool recovers by itself when the server
// comes back. Only batches that may run twice are given to it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "core/redis_connection.h"

namespace tarvel {

class TRedisPool {
public:
  // Spreads the batches over Lanes connections, opened when first needed.
  TRedisPool(TRedisSettings Settings, size_t Lanes);
  ~TRedisPool();

  // The replies to Commands, in order. Raises ERedisError when the server
  // cannot be reached or the connection fails twice.
  std::vector<TRedisReply> Exchange(const std::vector<TRedisCommand>& Commands);
  const TRedisEndpoint& Endpoint() const { return FSettings.Endpoint; }

private:
  struct TWaiter;
  struct TLane;

  void SendQueued(TLane& Lane);
  void SendTogether(TLane& Lane, const std::vector<std::shared_ptr<TWaiter>>& Batch);
  void TrySending(TLane& Lane, const std::vector<std::shared_ptr<TWaiter>>& Batch);

  const TRedisSettings FSettings;
  std::vector<std::unique_ptr<TLane>> FLanes;
  std::atomic<size_t> FNextLane{0};
};

}  // namespace tarvel
