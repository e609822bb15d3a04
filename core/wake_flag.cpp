#include "core/wake_flag.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace tarvel {

namespace {

// The futex word is the atomic's own value.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);
uint32_t* Word(std::atomic<uint32_t>& State) { return reinterpret_cast<uint32_t*>(&State); }

}  // namespace

void TWakeFlag::Wait() { Sleep(nullptr); }

bool TWakeFlag::WaitUntil(std::chrono::steady_clock::time_point Deadline) {
  auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(Deadline.time_since_epoch()).count();
  timespec at{static_cast<time_t>(since / 1000000000), static_cast<long>(since % 1000000000)};
  return Sleep(&at);
}

bool TWakeFlag::Sleep(const timespec* At) {
  for (;;) {
    uint32_t seen = kClear;
    if (FState.compare_exchange_strong(seen, kSleeping) || seen == kSleeping) {
      // Sleeps only while the word still says so; a post in between makes
      // this return at once. Woken early (a signal), it looks again. The
      // bitset form takes an absolute time, so an early wake does not
      // stretch the wait.
      long slept = syscall(SYS_futex, Word(FState), FUTEX_WAIT_BITSET_PRIVATE, kSleeping, At, nullptr,
                           FUTEX_BITSET_MATCH_ANY);
      if (slept != 0 && errno == ETIMEDOUT) {
        uint32_t sleeping = kSleeping;
        if (FState.compare_exchange_strong(sleeping, kClear)) return false;
      }
    } else {  // posted
      FState.store(kClear);
      return true;
    }
  }
}

void TWakeFlag::Post() {
  if (FState.exchange(kPosted) == kSleeping)
    syscall(SYS_futex, Word(FState), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace tarvel
