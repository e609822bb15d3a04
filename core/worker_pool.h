// The threads that run everything a request may block on (extension
// calls, which may run a script for seconds; logins, which hash a
// password; session loads and write-backs against Redis), so that the
// I/O threads only ever wait in their event loops. Work waits in a queue
// of bounded length; when the queue is full, Submit says so and the
// caller answers the request itself.
//
// A job for an idle worker is handed to that worker directly, and only the
// worker it is for is woken: the most recently idle one, whose stack and
// caches are still warm. Workers that finish take queued jobs without
// sleeping. So a request costs one wake at most, and no thread wakes for
// nothing, which matters where each system call is expensive.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/wake_flag.h"

namespace tarvel {

class TWorkerPool {
public:
  // Starts Threads workers; at most QueueLength jobs wait for a free one.
  TWorkerPool(int Threads, int QueueLength);
  ~TWorkerPool() { Stop(); }
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  enum class TSubmitted { Queued, Full, FullNow, Stopped };
  // Queues Job; Full when every worker is busy and the queue holds
  // QueueLength jobs, and FullNow for the first refusal after the queue
  // had room (the caller logs that one); Stopped after Stop. Job must not
  // throw.
  TSubmitted Submit(std::function<void()> Job);
  // Runs the jobs still queued, then joins the workers; nothing is taken
  // after it.
  void Stop();
  int Threads() const { return static_cast<int>(FWorkers.size()); }

private:
  // Job is written only by whoever took the worker off the idle list, and
  // read by the worker after Handed: an empty one tells it to end.
  struct TWorker {
    TWakeFlag Handed;
    std::function<void()> Job;
    std::thread Thread;
  };
  void Work(TWorker& Self);

  const size_t FQueueLength;
  std::mutex FLock;  // guards FJobs, FIdle, FRefusing and FStopping
  std::deque<std::function<void()>> FJobs;  // jobs no idle worker was there for
  std::vector<TWorker*> FIdle;  // waiting on their Handed flag; the last went idle last
  bool FRefusing = false;  // the last Submit was refused
  bool FStopping = false;
  std::vector<std::unique_ptr<TWorker>> FWorkers;
};

}  // namespace tarvel
