#include "core/redis_pool.h"

#include <algorithm>

#include "core/redis_loop_lane.h"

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
  if (GiveToLoop(Batch, Then)) return;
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
  if (GiveToLoop(Batch, Then)) return true;
  TOutcome first = FirstTry();
  std::shared_ptr<TRedisConnection> connection;
  {
    // A lane that is busy connecting is left to a thread that may wait.
    TLane& lane = *FLanes[first.Lane];
    std::unique_lock<std::mutex> hold(lane.Lock, std::try_to_lock);
    if (!hold.owns_lock() || !lane.Connection) return false;
    connection = lane.Connection;
  }
  return Offered(Batch, std::move(first), Then, [&](auto&&... Offer) { return connection->Queue(Offer...); });
}

template <class G>
bool TRedisPool::Offered(const TRedisBatch& Batch, TOutcome First, TThen& Then, G&& Give) {
  const TClock::time_point deadline = First.Deadline;
  TRedisConnection::TThen relay = TRelay{std::move(Then), std::move(First)};
  if (Give(Batch.Wire(), Batch.Count(), deadline, relay)) return true;
  Then = std::move(relay.target<TRelay>()->Then);  // refused: the caller's again
  return false;
}

// The loop's connection is found by this pool's address, and made on
// first use; a failed batch's second try goes to the pool's own lane.
bool TRedisPool::GiveToLoop(const TRedisBatch& Batch, TThen& Then) {
  if (Batch.Empty()) return false;
  std::optional<TLoopLink> loop = TEventLoops::Current();
  if (!loop) return false;
  auto* lane = static_cast<TRedisLoopLane*>(loop->Source(this));
  if (!lane) {
    auto made = std::make_unique<TRedisLoopLane>(FSettings, *loop);
    lane = made.get();
    if (!loop->Attach(this, std::move(made))) return false;
  }
  return Offered(Batch, FirstTry(), Then, [lane](auto&&... Offer) { return lane->Give(Offer...); });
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
