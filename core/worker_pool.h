// The threads that run everything a request may block on (extension
// calls, which may run a script for seconds; logins, which hash a
// password; connecting to Redis, and a second try after a failed
// exchange), so that the I/O threads only ever wait in their event loops. Work waits in a queue
// of bounded length; when the queue is full, Submit says so and the
// caller answers the request itself.
//
// A job for an idle worker is handed to that worker directly, and only the
// worker it is for is woken: the most recently idle one, whose stack and
// caches are still warm. Workers that finish take queued jobs without
// sleeping. So a request costs one wake at most, and no thread wakes for
// nothing, which matters where each system call is expensive.
//
// No more jobs run at once than there are cores while they make progress:
// more would only take turns on the same processors, each turn a thread
// switch. A job waits in the queue instead, and the next worker to finish
// takes it. Jobs that wait for something else do not hold the others back:
// a wait marked with TBlocking (Redis) lets a queued job start at once, and
// when no job has started or finished for a while (a long page, a slow
// database), a watcher starts the next one on an idle worker.
//
// A thread of the server's own that would otherwise hand a job over and
// wait (an I/O thread) may run it itself in the place of an idle worker
// (RunInPlace): no thread is woken for it, and the number of workers
// still bounds the jobs that run at once. Such a thread counts as running
// while it is awake (Awake), so jobs handed on meanwhile wait for a core.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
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
  // Running: jobs run at once while they make progress (0: one per core);
  // Stall: how long without progress before the watcher starts another.
  TWorkerPool(int Threads, int QueueLength, int Running = 0,
              std::chrono::steady_clock::duration Stall = std::chrono::milliseconds(1));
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
  // True on this pool's workers, and on a thread running a job in place.
  bool RunsHere() const;
  // Runs Job on this thread in the place of an idle worker, which stays
  // asleep, when a worker is idle; false, without running it, otherwise
  // (or after Stop). Job counts as running, but is not held back by the
  // running limit: this thread runs anyway, and would otherwise hand Job
  // on and wait. Meanwhile this thread counts as the pool's (RunsHere,
  // TBlocking). Afterwards a queued job that may start now goes to the
  // worker that stood aside, unless GoOn says that this thread comes back
  // for it (RunQueuedInPlace) at once. Job must not throw.
  bool RunInPlace(const std::function<void()>& Job, const std::function<bool()>& GoOn);
  // The same for the first queued job, if one may start.
  bool RunQueuedInPlace(const std::function<bool()>& GoOn);
  // An I/O thread that may run jobs in place says when it goes to sleep
  // (false) and wakes (true): while awake it counts as running, so that
  // jobs handed on meanwhile wait for it, or for a finishing worker,
  // instead of waking another thread for a core that is taken.
  void Awake(bool Now);
  // Whether fewer run than the running limit: Submit would wake a worker
  // for a job now. A hint, read without the lock.
  bool CoreFree() const { return FRunning.load(std::memory_order_relaxed) < FRunningLimit; }
  // Whether jobs wait in the queue; a hint, read without the lock.
  bool HasQueued() const { return FQueuedCount.load(std::memory_order_relaxed) > 0; }

  // Marks a wait of the job running on this thread (a pool's worker; on
  // any other thread it does nothing): while it lasts, the job does not
  // count as running, so a queued job may start.
  class TBlocking {
  public:
    TBlocking();
    ~TBlocking();
    TBlocking(const TBlocking&) = delete;
    TBlocking& operator=(const TBlocking&) = delete;

  private:
    TWorkerPool* FPool;
  };

private:
  // Job is written only by whoever took the worker off the idle list, and
  // read by the worker after Handed: an empty one tells it to end.
  struct TWorker {
    TWakeFlag Handed;
    std::function<void()> Job;
    std::thread Thread;
  };
  void Work(TWorker& Self);
  void Watch();
  // Takes the last idle worker for Job (HandOut) or for the first queued
  // job (StartQueued), under FLock; the caller posts the worker once the
  // lock is released.
  TWorker* HandOut(std::function<void()> Job);
  // The first queued job, taken off the queue, under FLock.
  std::function<void()> TakeQueued();
  TWorker* StartQueued();
  // StartQueued when a job waits, a worker is idle and fewer run than the
  // limit; else null.
  TWorker* StartQueuedIfRoom();
  static void Hand(TWorker* Worker);
  // RunInPlace's: the idle worker whose place the job takes (and the job,
  // when it is the first queued one); then running it and giving the
  // place back.
  TWorker* StandAside(std::function<void()>* Queued);
  void RunInPlaceOf(TWorker* Stand, const std::function<void()>& Job, const std::function<bool()>& GoOn);

  const size_t FQueueLength;
  const int FRunningLimit;
  const std::chrono::steady_clock::duration FStall;
  std::mutex FLock;  // guards everything below but FWorkers and FWatcher
  std::deque<std::function<void()>> FJobs;  // jobs waiting for a worker
  std::atomic<size_t> FQueuedCount{0};      // FJobs.size(), for HasQueued
  std::vector<TWorker*> FIdle;  // waiting on their Handed flag; the last went idle last
  // Jobs running and not in a TBlocking wait, and FAwake; written under
  // FLock, read without it by CoreFree.
  std::atomic<int> FRunning{0};
  int FAwake = 0;    // I/O threads awake (Awake)
  std::chrono::steady_clock::time_point FProgress;  // a job last started or finished
  std::condition_variable FQueued;  // the watcher's: work came while it slept, or stop
  bool FWatcherAsleep = false;  // the watcher waits for FQueued without a time limit
  bool FRefusing = false;  // the last Submit was refused
  bool FStopping = false;
  std::vector<std::unique_ptr<TWorker>> FWorkers;
  std::thread FWatcher;
};

}  // namespace tarvel
