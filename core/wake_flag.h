// One thread sleeps until another posts: the hand-over of a job to an idle
// worker. Built on a futex of its own because the standard waits (a
// semaphore, an atomic's wait) spin with sched_yield calls before they
// sleep, and a condition variable's mutex costs a further wake-up call on
// every hand-over; here a post costs one system call when the waiter
// sleeps and none when it does not.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

struct timespec;

namespace tarvel {

class TWakeFlag {
public:
  // Returns once Post has been called since the last return; one waiter only.
  void Wait();
  // As Wait, but gives up at Deadline: false then, and a later post is
  // left for the next wait.
  bool WaitUntil(std::chrono::steady_clock::time_point Deadline);
  void Post();

private:
  enum : uint32_t { kClear, kPosted, kSleeping };
  // At: on the monotonic clock (what steady_clock reads), or none.
  bool Sleep(const timespec* At);
  std::atomic<uint32_t> FState{kClear};
};

}  // namespace tarvel
