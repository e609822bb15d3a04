// Connections to one Redis server, shared by the connection threads: a
// batch runs on an idle connection, or on a new one when none is idle.
// After a failure every idle connection is closed, since they most likely
// failed with it (a restarted server), and the batch is tried once more on
// a new connection; so the pool recovers by itself when the server comes
// back. Only batches that may run twice are given to it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "core/redis_connection.h"

namespace tarvel {

class TRedisPool {
public:
  // Keeps up to MaxIdle connections open between batches.
  TRedisPool(TRedisSettings Settings, size_t MaxIdle);

  // The replies to Commands, in order. Raises ERedisError when the server
  // cannot be reached or the connection fails twice.
  std::vector<TRedisReply> Exchange(const std::vector<TRedisCommand>& Commands);
  const TRedisEndpoint& Endpoint() const { return FSettings.Endpoint; }

private:
  std::unique_ptr<TRedisConnection> TakeIdle();
  void GiveBack(std::unique_ptr<TRedisConnection> Connection);
  void CloseIdle();

  const TRedisSettings FSettings;
  const size_t FMaxIdle;
  std::mutex FLock;  // guards FIdle
  std::vector<std::unique_ptr<TRedisConnection>> FIdle;
};

}  // namespace tarvel
