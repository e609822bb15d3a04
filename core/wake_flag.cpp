#include "core/wake_flag.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarvel {

namespace {

// The futex word is the atomic's own value.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);
uint32_t* Word(std::atomic<uint32_t>& State) { return reinterpret_cast<uint32_t*>(&State); }

}  // namespace

void TWakeFlag::Wait() {
  for (;;) {
    uint32_t seen = kClear;
    if (FState.compare_exchange_strong(seen, kSleeping) || seen == kSleeping) {
      // Sleeps only while the word still says so; a post in between makes
      // this return at once. Woken early (a signal), it looks again.
      syscall(SYS_futex, Word(FState), FUTEX_WAIT_PRIVATE, kSleeping, nullptr, nullptr, 0);
    } else {  // posted
      FState.store(kClear);
      return;
    }
  }
}

void TWakeFlag::Post() {
  if (FState.exchange(kPosted) == kSleeping)
    syscall(SYS_futex, Word(FState), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace tarvel
