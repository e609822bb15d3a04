// A connection to a Redis server that one event loop drives, without a
// thread of its own: batches given by the threads that run the loop join
// its queue without a system call, the loop writes all that waits once
// at the end of its turn, and reads the replies when its poll finds
// them, handing each batch its replies there. So the loads and
// write-backs of the requests a loop serves at once share one write and
// one read, and the jobs their replies move on are kept by the loop
// (TEventLoops::Keep) instead of waking a worker.
//
// Opening the connection may block, so it is done in a worker's place by
// a job the loop keeps; until it is open (and for a timeout after a
// failed try), Give says no and the caller goes the pool's way. A failure
// fails every batch in flight (the caller's second try goes the pool's
// way) and closes the connection; the next batch given opens a new one.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/event_loops.h"
#include "core/redis_endpoint.h"
#include "core/redis_in_flight.h"
#include "core/redis_protocol.h"

namespace tarvel {

class TRedisLoopLane final : public TLoopSource {
public:
  TRedisLoopLane(TRedisSettings Settings, TLoopLink Link);
  // Closes the connection. The loops end after the last request was
  // answered, so nothing is in flight by then.
  ~TRedisLoopLane() override;

  using TThen = TRedisInFlight::TThen;
  // Queues the Count commands of Wire; Then gets their replies, or the
  // failure, on the loop's thread (it must not block). False, with Then
  // left alone, while the lane has no open connection.
  bool Give(const std::string& Wire, size_t Count, TClock::time_point Deadline, TThen& Then);

  pollfd Turn(TClock::time_point& WakeBy) override;
  void Ready(short Found) override;

private:
  enum class TState { Closed, Opening, Open };

  // Keeps a job that opens the connection, unless one tried lately.
  void OpenSoon();
  void Open();
  // Writes what it can of the waiting bytes without blocking; false
  // (and FWhy) when the connection failed. Under FLock.
  bool Write();
  void Read();
  // Closes the connection; every batch in flight gets Why.
  void Fail(const std::string& Why);

  const TRedisSettings FSettings;
  const TLoopLink FLink;
  // The loop's own, used only on the thread that runs its turn: the
  // connection's reader (made anew for each), the socket the last turn
  // polled, and the answered batches' list, kept to spare allocations.
  std::unique_ptr<TRedisReplyReader> FReader;
  int FPolled = -1;
  std::vector<TRedisInFlight::TBatch> FAnswered;

  std::mutex FLock;  // guards the rest; never held while calling back
  TState FState = TState::Closed;
  int FSocket = -1;
  TClock::time_point FNextTry;  // the earliest time to open again after a failure
  TRedisInFlight FInFlight;  // in the order their bytes go out
  std::string FUnwritten;        // bytes not yet written, from FWritten on
  size_t FWritten = 0;
  std::string FWhy;  // why the last write failed
};

}  // namespace tarvel
