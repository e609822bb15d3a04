#include "core/redis_pool.h"

#include <algorithm>

namespace tarvel {

TRedisPool::TRedisPool(TRedisSettings Settings, size_t Lanes) : FSettings(std::move(Settings)) {
  for (size_t i = 0; i < std::max<size_t>(Lanes, 1); ++i) FLanes.push_back(std::make_unique<TLane>());
}

TRedisPool::~TRedisPool() = default;

// A batch's first try: on the next lane, with the whole timeout. A second
// try shares it: a server that is slow rather than gone would make a
// second full wait only double the caller's.
TRedisPool::TOutcome TRedisPool::FirstTry() {
  TOutcome first;
  first.Deadline = TClock::now() + FSettings.Timeout;
  first.Lane = FNextLane.fetch_add(1, std::memory_order_relaxed) % FLanes.size();
  return first;
}

std::vector<TRedisReply> TRedisPool::Exchange(const TRedisBatch& Batch) {
  if (Batch.Empty()) return {};
  TOutcome first = FirstTry();
  try {
    return Connected(*FLanes[first.Lane])->Exchange(Batch.Wire(), Batch.Count(), first.Deadline);
  } catch (const ERedisError& e) {
    first.Why = e.what();
  }
  return Retry(Batch, first);
}

std::vector<TRedisReply> TRedisPool::Retry(const TRedisBatch& Batch, const TOutcome& Failed) {
  if (TClock::now() >= Failed.Deadline) throw ERedisError(Failed.Why);
  return Connected(*FLanes[Failed.Lane])->Exchange(Batch.Wire(), Batch.Count(), Failed.Deadline);
}

void TRedisPool::Start(const TRedisBatch& Batch, TThen Then) {
  TOutcome first = FirstTry();
  if (Batch.Empty()) return Then(first);
  std::shared_ptr<TRedisConnection> connection;
  try {
    connection = Connected(*FLanes[first.Lane]);
  } catch (const ERedisError& e) {
    first.Failed = true;
    first.Why = e.what();
    return Then(first);
  }
  connection->Start(Batch.Wire(), Batch.Count(), first.Deadline, TRelay{std::move(Then), std::move(first)});
}

bool TRedisPool::Queue(const TRedisBatch& Batch, TThen& Then) {
  if (Batch.Empty()) return false;
  TOutcome first = FirstTry();
  std::shared_ptr<TRedisConnection> connection;
  {
    // A lane that is busy connecting is left to a thread that may wait.
    TLane& lane = *FLanes[first.Lane];
    std::unique_lock<std::mutex> hold(lane.Lock, std::try_to_lock);
    if (!hold.owns_lock() || !lane.Connection) return false;
    connection = lane.Connection;
  }
  const TClock::time_point deadline = first.Deadline;
  TRedisConnection::TThen relay = TRelay{std::move(Then), std::move(first)};
  if (connection->Queue(Batch.Wire(), Batch.Count(), deadline, relay)) return true;
  Then = std::move(relay.target<TRelay>()->Then);  // refused: the caller's again
  return false;
}

void TRedisPool::TRelay::operator()(std::vector<TRedisReply>* Replies, const std::string& Why) {
  TOutcome outcome = First;
  outcome.Failed = !Replies;
  outcome.Why = Why;
  if (Replies) outcome.Replies = std::move(*Replies);
  Then(outcome);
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
