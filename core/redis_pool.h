// Connections to one Redis server, shared by the connection threads.
//
// Each lane owns one pipelined connection (redis_connection.h): a thread
// gives its batch at once, whatever else is in flight (it goes out with
// the next write), and either waits only for its own replies (Exchange)
// or goes on and is called back with them by the connection's reader
// thread (Start, Queue). So a request costs one
// round trip however many run at once, and no thread waits for another's
// round trip or wake-up to send its own.
// Batches stay whole and in order on the connection, so a MULTI ... EXEC
// batch is never split.
//
// A batch given on a thread that runs an event loop (Start, Queue) goes
// to that loop's own connection instead (redis_loop_lane.h), once open:
// the loop writes it with the others of its turn and moves the request on
// itself when the replies come.
//
// After a failure the lane's connection is closed, since it most likely
// failed with the server (a restart), and the failed batch is tried once
// more on a new connection while its time lasts; so the pool recovers by
// itself when the server comes back. Only batches that may run twice are
// given to it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/redis_connection.h"

namespace tarvel {

class TRedisPool {
public:
  // Spreads the batches over Lanes connections, opened when first needed.
  TRedisPool(TRedisSettings Settings, size_t Lanes);
  // Closes the connections and ends their reader threads; no Exchange
  // may still run.
  ~TRedisPool();

  using TClock = std::chrono::steady_clock;

  // The replies to Batch, in order. Raises ERedisError when the server
  // cannot be reached, does not answer within the timeout, or the
  // connection fails twice.
  std::vector<TRedisReply> Exchange(const TRedisBatch& Batch);

  // What became of a batch given without waiting: its replies, or why its
  // first try failed and until when a second may run.
  struct TOutcome {
    bool Failed = false;
    std::vector<TRedisReply> Replies;
    std::string Why;
    TClock::time_point Deadline;
    size_t Lane = 0;  // where it failed: tried again there, on a new connection
  };
  using TThen = std::function<void(TOutcome& Outcome)>;
  // Gives Batch to a connection (opening it first may block) and
  // calls Then with the outcome: with the replies on the connection's
  // reader thread (or its loop's), with a failure there or on this thread. Then must not
  // block; it leaves a second try (Retry) to a thread that may.
  void Start(const TRedisBatch& Batch, TThen Then);
  // Start without any system call or wait, for a thread that must never
  // block: true when the batch is queued on an open connection for a
  // thread that writes anyway (redis_connection.h), or for the loop this
  // thread runs. False, with Then left
  // alone, when it would have to be written, or a connection opened, by
  // the caller.
  bool Queue(const TRedisBatch& Batch, TThen& Then);
  // The second try of a batch whose Start failed, on a connection opened
  // anew, within the first try's time. Raises ERedisError.
  std::vector<TRedisReply> Retry(const TRedisBatch& Batch, const TOutcome& Failed);
  const TRedisEndpoint& Endpoint() const { return FSettings.Endpoint; }

private:
  struct TLane {
    std::mutex Lock;  // guards Connection, FailedAt and Why
    std::shared_ptr<TRedisConnection> Connection;  // none, or failed: opened anew when next needed
    // The last failed attempt to connect: threads that waited for it to
    // end are given its error rather than each trying in turn.
    std::chrono::steady_clock::time_point FailedAt;
    std::string Why;
  };

  std::shared_ptr<TRedisConnection> Connected(TLane& Lane);
  // Gives the batch to the connection of the loop this thread runs; false,
  // with Then left alone, when it runs none or that has none open.
  bool GiveToLoop(const TRedisBatch& Batch, TThen& Then);
  // The connection's reply to the first try of a batch, for Then. A type
  // of its own, so that Queue can take Then back out of a refused batch.
  struct TRelay {
    TThen Then;
    TOutcome First;
    void operator()(std::vector<TRedisReply>* Replies, const std::string& Why);
  };
  TOutcome FirstTry();
  // Offers Batch, its first try First, to Give (a connection's Queue or a
  // loop's lane's Give) with Then wrapped for it; refused, Then is the
  // caller's again.
  template <class G>
  static bool Offered(const TRedisBatch& Batch, TOutcome First, TThen& Then, G&& Give);

  const TRedisSettings FSettings;
  std::vector<std::unique_ptr<TLane>> FLanes;
  std::atomic<size_t> FNextLane{0};
};

}  // namespace tarvel
