// One connection to a Redis server, shared by any number of threads, each
// with its batch of commands in flight at once. A batch goes out in one
// write, so the commands of two batches never mix (a MULTI ... EXEC batch
// stays whole); the server answers in the order the batches were written,
// and a reader thread of the connection's own hands each batch its replies
// in that order. Writers thus never wait for one another's round trips,
// only for their own.
//
// Any failure (the server gone, a write refused, a reply later than the
// timeout, bytes that are not a reply) fails every batch in flight and
// leaves the connection broken for good: the replies still owed could no
// longer be matched to their batches.
#pragma once

#include <chrono>
#include <deque>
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

  // The Count replies to Wire (from FormatRedisBatch), in order; error
  // replies come back as replies. Raises ERedisError when the connection
  // fails or no reply came by Deadline.
  std::vector<TRedisReply> Exchange(const std::string& Wire, size_t Count,
                                    std::chrono::steady_clock::time_point Deadline);
  // False once the connection has failed.
  bool Usable();

private:
  struct TWaiter;

  explicit TRedisConnection(int Socket);
  void Read();
  // Gives Replies to the batches in flight; false when there was no batch
  // to take one, or the connection has failed meanwhile.
  bool Hand(std::vector<TRedisReply>& Replies);
  // Breaks the connection: every batch in flight gets Why as its error,
  // and the reader thread stops.
  void Fail(const std::string& Why);
  void Send(const std::string& Wire);

  const int FSocket;  // owned; closed only after the reader has ended

  // Writes are whole batches, in the order they joined FInFlight.
  std::mutex FWriteLock;

  std::mutex FLock;  // guards FInFlight, FFailed and FWhy
  std::deque<std::shared_ptr<TWaiter>> FInFlight;  // in the order written
  bool FFailed = false;
  std::string FWhy;  // why it failed

  std::thread FReader;  // runs Read; started last, joined by the destructor
};

}  // namespace tarvel
