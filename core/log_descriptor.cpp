/*
 * Switches a log to another target while writers go on using the descriptor number they have read.
 */
#include "core/log_descriptor.h"

#include <unistd.h>

namespace tarvel {

void TLogDescriptor::Point(int Target) {
  std::lock_guard<std::mutex> hold(FLock);
  int current = FFd.load(std::memory_order_acquire);
  // After dup2 the old number refers to the new file, so Target itself is spare. If dup2 fails,
  // the new number is published instead.
  if (FOwned && Target > 2 && dup2(Target, current) >= 0) {
    close(Target);
    return;
  }
  FFd.store(Target, std::memory_order_release);
  if (FOwned) FRetired.push_back(current);
  FOwned = Target > 2;
}

void TLogDescriptor::Close() {
  std::lock_guard<std::mutex> hold(FLock);
  if (FOwned) close(FFd.load());
  for (int fd : FRetired) close(fd);
  FRetired.clear();
  FOwned = false;
  FFd.store(FFallback, std::memory_order_release);
}

}  // namespace tarvel
