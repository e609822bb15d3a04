// One connection to a Redis server, shared by any number of threads, each
// with its batch of commands in flight at once. A batch goes out in one
// write, so the commands of two batches never mix (a MULTI ... EXEC batch
// stays whole); the server answers in the order the batches were written,
// and a reader thread of the connection's own hands each batch its replies
// in that order. Writers thus never wait for one another's round trips,
// only for their own, and a writer that gives a batch with Start does not
// wait at all: the reader thread calls it back with the replies.
//
// Any failure (the server gone, a write refused, a reply later than the
// timeout, bytes that are not a reply) fails every batch in flight and
// leaves the connection broken for good: the replies still owed could no
// longer be matched to their batches.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/redis_endpoint.h"
#include "core/redis_protocol.h"

namespace tarvel {

class TRedisConnection {
public:
  // Connects and authenticates within the timeout; raises ERedisError.
  static std::shared_ptr<TRedisConnection> Open(const TRedisSettings& Settings);
  // Fails what is in flight and waits for the reader thread to end.
  ~TRedisConnection();
  TRedisConnection(const TRedisConnection&) = delete;
  TRedisConnection& operator=(const TRedisConnection&) = delete;

  using TClock = std::chrono::steady_clock;
  // A batch's replies, or nothing and why the batch failed.
  using TThen = std::function<void(std::vector<TRedisReply>* Replies, const std::string& Why)>;

  // The Count replies to Wire (from FormatRedisBatch), in order; error
  // replies come back as replies. Raises ERedisError when the connection
  // fails or no reply came by Deadline.
  std::vector<TRedisReply> Exchange(const std::string& Wire, size_t Count, TClock::time_point Deadline);
  // The same without waiting: Then gets the replies, or the failure, on
  // the reader thread (on this one, when the connection has failed
  // already). Then must not block: the replies of other batches wait for
  // it. What it throws is dropped.
  void Start(const std::string& Wire, size_t Count, TClock::time_point Deadline, TThen Then);
  // False once the connection has failed.
  bool Usable();

private:
  struct TWaiter;

  explicit TRedisConnection(int Socket);
  void Read();
  // Fails the connection when the oldest batch's deadline has passed.
  void CheckDeadline();
  // Gives Replies to the batches in flight; false when there was no batch
  // to take one, or the connection has failed meanwhile.
  bool Hand(std::vector<TRedisReply>& Replies);
  // Breaks the connection: every batch in flight gets Why as its error
  // (the first failure's, if it had failed before), and the reader
  // thread stops.
  void Fail(const std::string& Why);
  // The same, but the batches are handed to the caller, with the error in
  // Reason, to be failed once it holds no lock.
  std::deque<std::shared_ptr<TWaiter>> Break(const std::string& Why, std::string& Reason);
  // Writes Wire whole; why it could not, or nothing.
  std::string Send(const std::string& Wire);

  const int FSocket;  // owned; closed only after the reader has ended

  // Writes are whole batches, in the order they joined FInFlight.
  std::mutex FWriteLock;

  std::mutex FLock;  // guards FInFlight, FFailed and FWhy; never held while calling back
  std::deque<std::shared_ptr<TWaiter>> FInFlight;  // in the order written
  bool FFailed = false;
  std::string FWhy;  // why it failed

  std::thread FReader;  // runs Read; started last, joined by the destructor
};

}  // namespace tarvel
