#include "core/worker_pool.h"

#include <algorithm>

namespace tarvel {

namespace {

// The pool whose worker this thread is, for TBlocking.
thread_local TWorkerPool* tPool = nullptr;
// This thread is counted in FRunning as an awake I/O thread: a job it
// runs in place is not counted again.
thread_local bool tCountedAwake = false;

int Cores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace

TWorkerPool::TWorkerPool(int Threads, int QueueLength, int Running, std::chrono::steady_clock::duration Stall)
    : FQueueLength(static_cast<size_t>(QueueLength)),
      FRunningLimit(Running > 0 ? Running : Cores()),
      FStall(Stall),
      FProgress(std::chrono::steady_clock::now()) {
  FWorkers.reserve(static_cast<size_t>(Threads));
  FIdle.reserve(static_cast<size_t>(Threads));
  for (int i = 0; i < Threads; ++i) {
    FWorkers.push_back(std::make_unique<TWorker>());
    TWorker& worker = *FWorkers.back();
    worker.Thread = std::thread([this, &worker] { Work(worker); });
  }
  FWatcher = std::thread([this] { Watch(); });
}

bool TWorkerPool::RunsHere() const { return tPool == this; }

void TWorkerPool::Stop() {
  std::vector<TWorker*> idle;
  {
    std::lock_guard<std::mutex> hold(FLock);
    FStopping = true;
    idle.swap(FIdle);
  }
  FQueued.notify_all();
  if (FWatcher.joinable()) FWatcher.join();
  // An idle worker woken without a job ends; the busy ones end once the
  // queue is empty.
  for (TWorker* worker : idle) worker->Handed.Post();
  for (std::unique_ptr<TWorker>& worker : FWorkers)
    if (worker->Thread.joinable()) worker->Thread.join();
}

TWorkerPool::TWorker* TWorkerPool::HandOut(std::function<void()> Job) {
  TWorker* worker = FIdle.back();
  FIdle.pop_back();
  worker->Job = std::move(Job);
  ++FRunning;
  FProgress = std::chrono::steady_clock::now();
  return worker;
}

std::function<void()> TWorkerPool::TakeQueued() {
  std::function<void()> job = std::move(FJobs.front());
  FJobs.pop_front();
  FQueuedCount.store(FJobs.size(), std::memory_order_relaxed);
  return job;
}

TWorkerPool::TWorker* TWorkerPool::StartQueued() { return HandOut(TakeQueued()); }

TWorkerPool::TWorker* TWorkerPool::StartQueuedIfRoom() {
  return !FJobs.empty() && !FIdle.empty() && FRunning < FRunningLimit ? StartQueued() : nullptr;
}

// Taken off the idle list, the worker is its taker's alone until woken.
void TWorkerPool::Hand(TWorker* Worker) {
  if (Worker) Worker->Handed.Post();
}

TWorkerPool::TWorker* TWorkerPool::StandAside(std::function<void()>* Queued) {
  std::lock_guard<std::mutex> hold(FLock);
  // Not held to the running limit: the caller's thread is on a core
  // already, and would otherwise hand the job on and wait.
  if (FStopping || FIdle.empty()) return nullptr;
  if (Queued) {
    if (FJobs.empty()) return nullptr;
    *Queued = TakeQueued();
  }
  TWorker* stand = FIdle.back();
  FIdle.pop_back();
  if (!tCountedAwake) ++FRunning;
  FProgress = std::chrono::steady_clock::now();
  return stand;
}

void TWorkerPool::Awake(bool Now) {
  TWorker* next = nullptr;
  {
    std::lock_guard<std::mutex> hold(FLock);
    tCountedAwake = Now;
    if (Now) {
      ++FRunning;
      ++FAwake;
      return;
    }
    --FRunning;
    --FAwake;
    next = StartQueuedIfRoom();
  }
  Hand(next);
}

bool TWorkerPool::RunInPlace(const std::function<void()>& Job, const std::function<bool()>& GoOn) {
  TWorker* stand = StandAside(nullptr);
  if (!stand) return false;
  RunInPlaceOf(stand, Job, GoOn);
  return true;
}

bool TWorkerPool::RunQueuedInPlace(const std::function<bool()>& GoOn) {
  if (!HasQueued()) return false;
  std::function<void()> job;
  TWorker* stand = StandAside(&job);
  if (!stand) return false;
  RunInPlaceOf(stand, job, GoOn);
  return true;
}

void TWorkerPool::RunInPlaceOf(TWorker* Stand, const std::function<void()>& Job, const std::function<bool()>& GoOn) {
  TWorkerPool* outer = tPool;
  tPool = this;
  Job();
  tPool = outer;
  bool goOn = GoOn();
  // As a worker that has finished: a queued job may start now, on the
  // worker that stood aside unless this thread comes back for it.
  TWorker* next = nullptr;
  bool watch = false;
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (!tCountedAwake) --FRunning;
    FProgress = std::chrono::steady_clock::now();
    if (!FJobs.empty() && (FRunning < FRunningLimit || FStopping) && (FStopping || !goOn)) {
      Stand->Job = TakeQueued();
      ++FRunning;
      next = Stand;
    } else if (FStopping) {
      next = Stand;  // woken without a job, it ends
    } else {
      watch = FWatcherAsleep && !FJobs.empty();
      FIdle.push_back(Stand);
    }
  }
  if (watch) FQueued.notify_one();
  Hand(next);
}

TWorkerPool::TSubmitted TWorkerPool::Submit(std::function<void()> Job) {
  TWorker* idle = nullptr;
  bool wakeWatcher = false;
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (FStopping) return TSubmitted::Stopped;
    // An idle worker takes the job unless enough run already; with the
    // queue full it takes it anyway rather than see it refused.
    bool queueFull = FJobs.size() >= FQueueLength;
    if (!FIdle.empty() && (FRunning < FRunningLimit || queueFull)) {
      idle = HandOut(std::move(Job));
    } else if (queueFull) {
      bool first = !FRefusing;
      FRefusing = true;
      return first ? TSubmitted::FullNow : TSubmitted::Full;
    } else {
      wakeWatcher = FWatcherAsleep && !FIdle.empty();
      FJobs.push_back(std::move(Job));
      FQueuedCount.store(FJobs.size(), std::memory_order_relaxed);
    }
    FRefusing = false;
  }
  Hand(idle);
  if (wakeWatcher) FQueued.notify_one();
  return TSubmitted::Queued;
}

void TWorkerPool::Work(TWorker& Self) {
  tPool = this;
  bool ran = false;  // counted in FRunning
  for (;;) {
    std::function<void()> job;
    bool watch = false;  // idle beside queued jobs: the watcher may start one here
    {
      std::lock_guard<std::mutex> hold(FLock);
      if (ran) {
        --FRunning;
        FProgress = std::chrono::steady_clock::now();
      }
      if (!FJobs.empty() && (FRunning < FRunningLimit || FStopping)) {
        job = TakeQueued();
        ++FRunning;
      } else if (FStopping && FJobs.empty()) {
        return;
      } else {
        watch = FWatcherAsleep && !FJobs.empty();
        FIdle.push_back(&Self);
      }
    }
    if (watch) FQueued.notify_one();
    if (!job) {
      Self.Handed.Wait();
      job = std::move(Self.Job);
      Self.Job = nullptr;
      if (!job) return;  // woken by Stop
    }
    ran = true;
    job();
  }
}

// Looks every FStall while jobs wait, and starts one when no job has
// started or finished for that long: the running ones are waiting on
// something, and the cores are free. With none waiting it sleeps until a
// job is queued (Submit wakes it then), so a server whose jobs run at
// once, on workers or in place, has no ticking thread.
void TWorkerPool::Watch() {
  std::unique_lock<std::mutex> hold(FLock);
  while (!FStopping) {
    auto now = std::chrono::steady_clock::now();
    if (FJobs.empty()) {
      FWatcherAsleep = true;
      FQueued.wait(hold);
      FWatcherAsleep = false;
    } else if (!FIdle.empty() && now - FProgress >= FStall) {
      TWorker* worker = StartQueued();
      hold.unlock();
      Hand(worker);
      hold.lock();
    } else {
      // With no idle worker, a worker going idle is what can change things.
      FQueued.wait_until(hold, (FIdle.empty() ? now : FProgress) + FStall);
    }
  }
}

TWorkerPool::TBlocking::TBlocking() : FPool(tPool) {
  if (!FPool) return;
  TWorker* worker = nullptr;
  {
    std::lock_guard<std::mutex> hold(FPool->FLock);
    --FPool->FRunning;
    worker = FPool->StartQueuedIfRoom();
  }
  Hand(worker);
}

TWorkerPool::TBlocking::~TBlocking() {
  if (!FPool) return;
  std::lock_guard<std::mutex> hold(FPool->FLock);
  ++FPool->FRunning;
}

}  // namespace tarvel
