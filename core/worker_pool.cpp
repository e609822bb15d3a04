#include "core/worker_pool.h"

namespace tarvel {

TWorkerPool::TWorkerPool(int Threads, int QueueLength) : FQueueLength(static_cast<size_t>(QueueLength)) {
  FThreads.reserve(static_cast<size_t>(Threads));
  for (int i = 0; i < Threads; ++i) FThreads.emplace_back([this] { Work(); });
}

void TWorkerPool::Stop() {
  {
    std::lock_guard<std::mutex> hold(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  for (std::thread& thread : FThreads)
    if (thread.joinable()) thread.join();
}

TWorkerPool::TSubmitted TWorkerPool::Submit(std::function<void()> Job) {
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (FStopping) return TSubmitted::Stopped;
    // A job for an idle worker does not wait, so it does not count
    // against the queue's length.
    if (FJobs.size() >= FIdle + FQueueLength) {
      bool first = !FRefusing;
      FRefusing = true;
      return first ? TSubmitted::FullNow : TSubmitted::Full;
    }
    FRefusing = false;
    FJobs.push_back(std::move(Job));
  }
  FWake.notify_one();
  return TSubmitted::Queued;
}

void TWorkerPool::Work() {
  std::unique_lock<std::mutex> hold(FLock);
  for (;;) {
    ++FIdle;
    FWake.wait(hold, [this] { return FStopping || !FJobs.empty(); });
    --FIdle;
    if (FJobs.empty()) return;  // stopping, and nothing left to run
    std::function<void()> job = std::move(FJobs.front());
    FJobs.pop_front();
    hold.unlock();
    job();
    hold.lock();
  }
}

}  // namespace tarvel
