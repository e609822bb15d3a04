#include "core/redis_pool.h"

#include <algorithm>

namespace tarvel {

TRedisPool::TRedisPool(TRedisSettings Settings, size_t Lanes) : FSettings(std::move(Settings)) {
  for (size_t i = 0; i < std::max<size_t>(Lanes, 1); ++i) FLanes.push_back(std::make_unique<TLane>());
}

TRedisPool::~TRedisPool() = default;

std::vector<TRedisReply> TRedisPool::Exchange(const std::vector<TRedisCommand>& Commands) {
  if (Commands.empty()) return {};
  TLane& lane = *FLanes[FNextLane.fetch_add(1, std::memory_order_relaxed) % FLanes.size()];
  std::string wire = FormatRedisBatch(Commands);
  // One deadline for both tries: a server that is slow rather than gone
  // would make a second full wait only double the caller's.
  auto deadline = std::chrono::steady_clock::now() + FSettings.Timeout;
  try {
    return Connected(lane)->Exchange(wire, Commands.size(), deadline);
  } catch (const ERedisError&) {
    if (std::chrono::steady_clock::now() >= deadline) throw;
  }
  return Connected(lane)->Exchange(wire, Commands.size(), deadline);
}

std::shared_ptr<TRedisConnection> TRedisPool::Connected(TLane& Lane) {
  auto arrived = std::chrono::steady_clock::now();
  // Let go after the lock, since closing it waits for its reader thread.
  std::shared_ptr<TRedisConnection> failed;
  std::lock_guard<std::mutex> hold(Lane.Lock);
  if (Lane.Connection && Lane.Connection->Usable()) return Lane.Connection;
  if (Lane.FailedAt > arrived) throw ERedisError(Lane.Why);
  failed = std::move(Lane.Connection);
  try {
    Lane.Connection = TRedisConnection::Open(FSettings);
  } catch (const ERedisError& e) {
    Lane.FailedAt = std::chrono::steady_clock::now();
    Lane.Why = e.what();
    throw;
  }
  return Lane.Connection;
}

}  // namespace tarvel
