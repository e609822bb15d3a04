/*
 * Matches replies to batches by order alone: Take fills the front batch and moves it out once
 * full, while CallBack and Fail work on batches already taken out, so they never touch the queue.
 */
#include "core/redis_in_flight.h"

#include <utility>

namespace tarvel {

void CallRedisThen(const TRedisInFlight::TThen& Then, std::vector<TRedisReply>* Replies, const std::string& Why) {
  try {
    Then(Replies, Why);
  } catch (...) {
  }
}

void TRedisInFlight::Add(size_t Count, TClock::time_point Deadline, TThen Then) {
  FBatches.push_back({Count, Deadline, {}, std::move(Then)});
}

bool TRedisInFlight::Take(TRedisReply&& Reply, std::vector<TBatch>& Answered) {
  if (FBatches.empty()) return false;
  TBatch& first = FBatches.front();
  if (first.Replies.empty()) first.Replies.reserve(first.Count);
  first.Replies.push_back(std::move(Reply));
  // With a Count of 2, the first reply leaves the batch in front and the second moves it to
  // Answered.
  if (first.Replies.size() < first.Count) return true;
  Answered.push_back(std::move(first));
  FBatches.pop_front();
  return true;
}

std::deque<TRedisInFlight::TBatch> TRedisInFlight::TakeAll() {
  std::deque<TBatch> all;
  // The swap leaves the queue empty, so no batch can be taken out twice.
  all.swap(FBatches);
  return all;
}

void TRedisInFlight::CallBack(std::vector<TBatch>& Answered) {
  for (TBatch& batch : Answered) CallRedisThen(batch.Then, &batch.Replies, {});
  Answered.clear();
}

void TRedisInFlight::Fail(std::deque<TBatch>& Failed, const std::string& Why) {
  for (TBatch& batch : Failed) CallRedisThen(batch.Then, nullptr, Why);
}

}  // namespace tarvel
