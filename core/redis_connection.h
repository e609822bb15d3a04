// One connection to a Redis server, shared by any number of threads, each
// with its batch of commands in flight at once. Batches join a queue and
// their bytes go out whole and in that order, so the commands of two
// batches never mix (a MULTI ... EXEC batch stays whole); the server
// answers in the same order, and a reader thread of the connection's own
// hands each batch its replies. Writers thus never wait for one another's
// round trips, only for their own, and a writer that gives a batch with
// Start does not wait at all: the reader thread calls it back with the
// replies.
//
// One thread writes at a time, and batches given meanwhile are written by
// it, several in one write; while replies are owed, the reader writes what
// waits once it has taken them. So a writer writes only when nobody else
// would, and a batch given with Queue is never written by the thread that
// gives it.
//
// Any failure (the server gone, a write refused, a reply later than the
// timeout, bytes that are not a reply) fails every batch in flight and
// leaves the connection broken for good: the replies still owed could no
// longer be matched to their batches.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/redis_endpoint.h"
#include "core/redis_in_flight.h"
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
  using TThen = TRedisInFlight::TThen;

  // The Count replies to Wire (a TRedisBatch), in order; error
  // replies come back as replies. Raises ERedisError when the connection
  // fails or no reply came by Deadline.
  std::vector<TRedisReply> Exchange(const std::string& Wire, size_t Count, TClock::time_point Deadline);
  // The same without waiting: Then gets the replies, or the failure, on
  // the reader thread (on this one, when the connection has failed
  // already). Then must not block: the replies of other batches wait for
  // it. What it throws is dropped.
  void Start(const std::string& Wire, size_t Count, TClock::time_point Deadline, TThen Then);
  // The same without any system call: true when the batch is queued for
  // a thread that writes now, or for the reader, which is owed replies.
  // False (and Then is left alone) when nobody would write it soon, or
  // the connection has failed.
  bool Queue(const std::string& Wire, size_t Count, TClock::time_point Deadline, TThen& Then);
  // False once the connection has failed.
  bool Usable();

private:
  enum class TJoined { Queued, ToWrite, Failed };

  explicit TRedisConnection(int Socket);
  void Read();
  // Adds a batch to those in flight: Queued when another thread will write
  // it, ToWrite when the caller is to (it has become the writer), Failed
  // when the connection has failed (Why says why), or when OnlyQueued and
  // nobody else would write it; Then is taken only when the batch joined.
  TJoined Join(const std::string& Wire, size_t Count, TClock::time_point Deadline, TThen& Then, bool OnlyQueued,
               std::string& Why);
  // Fails the connection when the oldest batch's deadline has passed.
  void CheckDeadline();
  // Gives Replies to the batches in flight, and writes what waits to be
  // written; false when there was no batch to take a reply, or the
  // connection has failed meanwhile.
  bool Hand(std::vector<TRedisReply>& Replies);
  // Writes the waiting bytes until none are left; the caller has become
  // the writer (FWriting).
  void Write();
  // Breaks the connection: every batch in flight gets Why as its error
  // (the first failure's, if it had failed before), and the reader
  // thread stops.
  void Fail(const std::string& Why);

  const int FSocket;  // owned; closed only after the reader has ended
  // The batches Hand has answered, called back outside the lock: the
  // reader's own, kept to spare an allocation each time.
  std::vector<TRedisInFlight::TBatch> FAnswered;

  std::mutex FLock;  // guards everything below but FReader; never held while writing or calling back
  TRedisInFlight FInFlight;  // in the order their bytes go out
  std::string FUnwritten;  // the bytes of the last FUnwrittenBatches of FInFlight
  size_t FUnwrittenBatches = 0;
  bool FWriting = false;  // a thread writes FUnwritten out, until it is empty
  bool FFailed = false;
  std::string FWhy;  // why it failed

  std::thread FReader;  // runs Read; started last, joined by the destructor
};

// A socket connected to the server within the timeout and, when a
// password is set, authenticated with a blocking exchange. The caller
// closes it. Raises ERedisError.
int ConnectRedis(const TRedisSettings& Settings);
// Doing, and what the last system error was.
std::string RedisSystemError(std::string_view Doing);

}  // namespace tarvel
