// The batches of commands given to one Redis connection whose replies are
// still owed, oldest first. The server answers in the order it was written
// to, so each reply belongs to the oldest batch still short of replies.
// The connection guards it with its lock; the batches it hands out are
// called back once that lock is let go, so that one started from a
// callback does not wait for it.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/redis_protocol.h"

namespace tarvel {

class TRedisInFlight {
public:
  using TClock = std::chrono::steady_clock;
  // A batch's replies, or nothing and why the batch failed.
  using TThen = std::function<void(std::vector<TRedisReply>* Replies, const std::string& Why)>;

  struct TBatch {
    size_t Count = 0;  // replies owed
    TClock::time_point Deadline;
    std::vector<TRedisReply> Replies;
    TThen Then;
  };

  void Add(size_t Count, TClock::time_point Deadline, TThen Then);
  size_t Size() const { return FBatches.size(); }
  bool Empty() const { return FBatches.empty(); }
  // The oldest batch's deadline; it comes before any other's but that of
  // a batch tried again, whose shorter time is looked at once it is the
  // oldest. Only while not Empty.
  TClock::time_point FirstDeadline() const { return FBatches.front().Deadline; }
  // Whether the oldest batch's deadline has passed.
  bool Late() const { return !Empty() && TClock::now() >= FirstDeadline(); }
  // Gives Reply to the oldest batch, which moves to Answered once it has
  // all its replies; false when no batch waits for a reply.
  bool Take(TRedisReply&& Reply, std::vector<TBatch>& Answered);
  // Every batch, taken out to be failed.
  std::deque<TBatch> TakeAll();

  // Calls each of Answered back with its replies, and forgets them.
  static void CallBack(std::vector<TBatch>& Answered);
  // Calls each of Failed back with Why.
  static void Fail(std::deque<TBatch>& Failed, const std::string& Why);

private:
  std::deque<TBatch> FBatches;
};

// Calls Then, dropping whatever it throws: whoever hands out replies
// must go on for the other batches.
void CallRedisThen(const TRedisInFlight::TThen& Then, std::vector<TRedisReply>* Replies, const std::string& Why);

}  // namespace tarvel
