#include "core/worker_pool.h"

#include <algorithm>

namespace tarvel {

namespace {

// The pool whose worker this thread is, for TBlocking.
thread_local TWorkerPool* tPool = nullptr;

int Cores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// How long the watcher goes on looking after the last job.
constexpr std::chrono::milliseconds kWatchWhileIdle{50};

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

TWorkerPool::TWorker* TWorkerPool::StartQueued() {
  std::function<void()> job = std::move(FJobs.front());
  FJobs.pop_front();
  return HandOut(std::move(job));
}

// Taken off the idle list, the worker is its taker's alone until woken.
void TWorkerPool::Hand(TWorker* Worker) {
  if (Worker) Worker->Handed.Post();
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
        job = std::move(FJobs.front());
        FJobs.pop_front();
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

// Looks every FStall while the pool is busy, and starts a queued job when
// no job has started or finished for that long: the running ones are
// waiting on something, and the cores are free. After a while without work
// it sleeps until a job is queued, so an idle server has no ticking thread.
void TWorkerPool::Watch() {
  std::unique_lock<std::mutex> hold(FLock);
  auto lastBusy = std::chrono::steady_clock::now();
  while (!FStopping) {
    auto now = std::chrono::steady_clock::now();
    bool busy = FRunning > 0 || !FJobs.empty();
    if (busy) lastBusy = now;
    if (!FJobs.empty() && !FIdle.empty() && now - FProgress >= FStall) {
      TWorker* worker = StartQueued();
      hold.unlock();
      Hand(worker);
      hold.lock();
    } else if (!busy && now - lastBusy >= kWatchWhileIdle) {
      FWatcherAsleep = true;
      FQueued.wait(hold);
      FWatcherAsleep = false;
    } else {
      FQueued.wait_until(hold, (FJobs.empty() ? now : FProgress) + FStall);
    }
  }
}

TWorkerPool::TBlocking::TBlocking() : FPool(tPool) {
  if (!FPool) return;
  TWorker* worker = nullptr;
  {
    std::lock_guard<std::mutex> hold(FPool->FLock);
    --FPool->FRunning;
    if (!FPool->FJobs.empty() && !FPool->FIdle.empty() && FPool->FRunning < FPool->FRunningLimit)
      worker = FPool->StartQueued();
  }
  Hand(worker);
}

TWorkerPool::TBlocking::~TBlocking() {
  if (!FPool) return;
  std::lock_guard<std::mutex> hold(FPool->FLock);
  ++FPool->FRunning;
}

}  // namespace tarvel
