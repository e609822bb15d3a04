// The threads that run everything a request may block on (extension
// calls, which may run a script for seconds; logins, which hash a
// password; session loads and write-backs against Redis), so that the
// I/O threads only ever wait in their event loops. Work waits in a queue
// of bounded length; when the queue is full, Submit says so and the
// caller answers the request itself.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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
  int Threads() const { return static_cast<int>(FThreads.size()); }

private:
  void Work();

  const size_t FQueueLength;
  std::mutex FLock;  // guards FJobs, FIdle, FRefusing and FStopping
  std::condition_variable FWake;
  std::deque<std::function<void()>> FJobs;
  size_t FIdle = 0;        // workers waiting for a job
  bool FRefusing = false;  // the last Submit was refused
  bool FStopping = false;
  std::vector<std::thread> FThreads;
};

}  // namespace tarvel
