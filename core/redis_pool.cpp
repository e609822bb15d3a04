#include "core/redis_pool.h"

#include <algorithm>
#include <exception>

#include "core/wake_flag.h"

namespace tarvel {

// One thread's batch, waiting on a lane. Shared, so that the thread that
// sent it can still wake its owner after the owner has seen its replies.
struct TRedisPool::TWaiter {
  const std::vector<TRedisCommand>* Commands = nullptr;
  std::vector<TRedisReply> Replies;
  std::exception_ptr Error;
  // Posted once, after Done or Sends is set; the owner reads them (and
  // Replies, Error) only after Woken has returned.
  TWakeFlag Woken;
  bool Done = false;   // Replies or Error are set
  bool Sends = false;  // its turn to send what is queued
};

struct TRedisPool::TLane {
  std::mutex Lock;  // guards Queued and Sending
  std::vector<std::shared_ptr<TWaiter>> Queued;
  bool Sending = false;  // a thread is exchanging on Connection
  std::unique_ptr<TRedisConnection> Connection;  // only the sending thread touches it
};

TRedisPool::TRedisPool(TRedisSettings Settings, size_t Lanes) : FSettings(std::move(Settings)) {
  for (size_t i = 0; i < std::max<size_t>(Lanes, 1); ++i) FLanes.push_back(std::make_unique<TLane>());
}

TRedisPool::~TRedisPool() = default;

std::vector<TRedisReply> TRedisPool::Exchange(const std::vector<TRedisCommand>& Commands) {
  TLane& lane = *FLanes[FNextLane.fetch_add(1, std::memory_order_relaxed) % FLanes.size()];
  auto me = std::make_shared<TWaiter>();
  me->Commands = &Commands;
  bool sends;
  {
    std::lock_guard<std::mutex> hold(lane.Lock);
    lane.Queued.push_back(me);
    sends = !lane.Sending;
    lane.Sending = true;
  }
  if (!sends) {
    me->Woken.Wait();
    sends = !me->Done;
  }
  if (sends) SendQueued(lane);
  if (me->Error) std::rethrow_exception(me->Error);
  return std::move(me->Replies);
}

// Sends everything queued on the lane, this thread's batch among it, then
// hands the connection to the first batch queued meanwhile and wakes the
// threads whose replies came back. Waking happens outside the lane's lock,
// so a woken thread does not at once wait for that lock.
void TRedisPool::SendQueued(TLane& Lane) {
  std::vector<std::shared_ptr<TWaiter>> batch;
  {
    std::lock_guard<std::mutex> hold(Lane.Lock);
    batch.swap(Lane.Queued);
  }
  SendTogether(Lane, batch);
  std::shared_ptr<TWaiter> next;
  {
    std::lock_guard<std::mutex> hold(Lane.Lock);
    if (Lane.Queued.empty())
      Lane.Sending = false;
    else
      next = Lane.Queued.front();
  }
  if (next) {
    next->Sends = true;
    next->Woken.Post();
  }
  // This thread's own batch is among them: its flag is posted but never
  // waited on.
  for (const std::shared_ptr<TWaiter>& waiter : batch) {
    waiter->Done = true;
    waiter->Woken.Post();
  }
}

// Sets each waiter's replies or error; its owner reads them once Done is
// set under the waiter's lock. Any failure reaches every waiter, so none
// waits for good.
void TRedisPool::SendTogether(TLane& Lane, const std::vector<std::shared_ptr<TWaiter>>& Batch) {
  try {
    try {
      TrySending(Lane, Batch);
    } catch (const ERedisError&) {
      Lane.Connection.reset();
      TrySending(Lane, Batch);
    }
  } catch (...) {
    Lane.Connection.reset();
    for (const std::shared_ptr<TWaiter>& waiter : Batch) waiter->Error = std::current_exception();
  }
}

void TRedisPool::TrySending(TLane& Lane, const std::vector<std::shared_ptr<TWaiter>>& Batch) {
  if (!Lane.Connection) Lane.Connection = std::make_unique<TRedisConnection>(FSettings);
  std::vector<const TRedisCommand*> commands;
  for (const std::shared_ptr<TWaiter>& waiter : Batch)
    for (const TRedisCommand& command : *waiter->Commands) commands.push_back(&command);
  std::vector<TRedisReply> replies = Lane.Connection->Exchange(commands);
  auto next = replies.begin();
  for (const std::shared_ptr<TWaiter>& waiter : Batch) {
    auto end = next + static_cast<std::ptrdiff_t>(waiter->Commands->size());
    waiter->Replies.assign(std::make_move_iterator(next), std::make_move_iterator(end));
    next = end;
  }
}

}  // namespace tarvel
