#include "core/worker_pool.h"

namespace tarvel {

TWorkerPool::TWorkerPool(int Threads, int QueueLength) : FQueueLength(static_cast<size_t>(QueueLength)) {
  FWorkers.reserve(static_cast<size_t>(Threads));
  FIdle.reserve(static_cast<size_t>(Threads));
  for (int i = 0; i < Threads; ++i) {
    FWorkers.push_back(std::make_unique<TWorker>());
    TWorker& worker = *FWorkers.back();
    worker.Thread = std::thread([this, &worker] { Work(worker); });
  }
}

void TWorkerPool::Stop() {
  std::vector<TWorker*> idle;
  {
    std::lock_guard<std::mutex> hold(FLock);
    FStopping = true;
    idle.swap(FIdle);
  }
  // An idle worker woken without a job ends; the busy ones end once the
  // queue is empty.
  for (TWorker* worker : idle) worker->Handed.Post();
  for (std::unique_ptr<TWorker>& worker : FWorkers)
    if (worker->Thread.joinable()) worker->Thread.join();
}

TWorkerPool::TSubmitted TWorkerPool::Submit(std::function<void()> Job) {
  TWorker* idle = nullptr;
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (FStopping) return TSubmitted::Stopped;
    if (!FIdle.empty()) {
      idle = FIdle.back();
      FIdle.pop_back();
    } else if (FJobs.size() >= FQueueLength) {
      bool first = !FRefusing;
      FRefusing = true;
      return first ? TSubmitted::FullNow : TSubmitted::Full;
    } else {
      FJobs.push_back(std::move(Job));
    }
    FRefusing = false;
  }
  // Taken off the idle list, the worker is this call's alone until woken.
  if (idle) {
    idle->Job = std::move(Job);
    idle->Handed.Post();
  }
  return TSubmitted::Queued;
}

void TWorkerPool::Work(TWorker& Self) {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> hold(FLock);
      if (!FJobs.empty()) {
        job = std::move(FJobs.front());
        FJobs.pop_front();
      } else if (FStopping) {
        return;
      } else {
        FIdle.push_back(&Self);
      }
    }
    if (!job) {
      Self.Handed.Wait();
      job = std::move(Self.Job);
      Self.Job = nullptr;
      if (!job) return;  // woken by Stop
    }
    job();
  }
}

}  // namespace tarvel
