#include "core/redis_pool.h"

namespace tarvel {

TRedisPool::TRedisPool(TRedisSettings Settings, size_t MaxIdle)
    : FSettings(std::move(Settings)), FMaxIdle(MaxIdle) {}

std::vector<TRedisReply> TRedisPool::Exchange(const std::vector<TRedisCommand>& Commands) {
  if (std::unique_ptr<TRedisConnection> idle = TakeIdle()) try {
      std::vector<TRedisReply> replies = idle->Exchange(Commands);
      GiveBack(std::move(idle));
      return replies;
    } catch (const ERedisError&) {
      CloseIdle();
    }
  auto fresh = std::make_unique<TRedisConnection>(FSettings);
  std::vector<TRedisReply> replies = fresh->Exchange(Commands);
  GiveBack(std::move(fresh));
  return replies;
}

std::unique_ptr<TRedisConnection> TRedisPool::TakeIdle() {
  std::lock_guard<std::mutex> hold(FLock);
  if (FIdle.empty()) return nullptr;
  std::unique_ptr<TRedisConnection> connection = std::move(FIdle.back());
  FIdle.pop_back();
  return connection;
}

void TRedisPool::GiveBack(std::unique_ptr<TRedisConnection> Connection) {
  std::lock_guard<std::mutex> hold(FLock);
  if (FIdle.size() < FMaxIdle) FIdle.push_back(std::move(Connection));
}

void TRedisPool::CloseIdle() {
  std::vector<std::unique_ptr<TRedisConnection>> closing;
  std::lock_guard<std::mutex> hold(FLock);
  closing.swap(FIdle);
}

}  // namespace tarvel
