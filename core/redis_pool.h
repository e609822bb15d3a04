// Connections to one Redis server, shared by the connection threads.
//
// Each of a few lanes owns one pipelined connection (redis_connection.h):
// a thread writes its batch at once, whatever else is in flight, and
// waits only for its own replies, which the connection's reader thread
// hands it. So a request costs one round trip however many run at once,
// and no thread waits for another's round trip or wake-up to send its own.
// Batches stay whole and in order on the connection, so a MULTI ... EXEC
// batch is never split.
//
// After a failure the lane's connection is closed, since it most likely
// failed with the server (a restart), and the failed batch is tried once
// more on a new connection while its time lasts; so the pool recovers by
// itself when the server comes back. Only batches that may run twice are
// given to it.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/redis_connection.h"

namespace tarvel {

class TRedisPool {
public:
  // Spreads the batches over Lanes connections, opened when first needed.
  TRedisPool(TRedisSettings Settings, size_t Lanes);
  // Closes the connections and ends their reader threads; no Exchange
  // may still run.
  ~TRedisPool();

  // The replies to Commands, in order. Raises ERedisError when the server
  // cannot be reached, does not answer within the timeout, or the
  // connection fails twice.
  std::vector<TRedisReply> Exchange(const std::vector<TRedisCommand>& Commands);
  const TRedisEndpoint& Endpoint() const { return FSettings.Endpoint; }

private:
  struct TLane {
    std::mutex Lock;  // guards Connection, FailedAt and Why
    std::shared_ptr<TRedisConnection> Connection;  // none, or failed: opened anew when next needed
    // The last failed attempt to connect: threads that waited for it to
    // end are given its error rather than each trying in turn.
    std::chrono::steady_clock::time_point FailedAt;
    std::string Why;
  };

  std::shared_ptr<TRedisConnection> Connected(TLane& Lane);

  const TRedisSettings FSettings;
  std::vector<std::unique_ptr<TLane>> FLanes;
  std::atomic<size_t> FNextLane{0};
};

}  // namespace tarvel
