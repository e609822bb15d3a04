/*
 * Keeps one stopper per key under a lock; a later Add with the same key replaces the earlier one.
 */
#include "framework/core_contract/running_work.h"

namespace tarvel {

void TRunningWork::Add(const void* Key, TStopper Stopper) {
  std::lock_guard<std::mutex> hold(FLock);
  FStoppers[Key] = std::move(Stopper);
}

void TRunningWork::Remove(const void* Key) {
  std::lock_guard<std::mutex> hold(FLock);
  FStoppers.erase(Key);
}

int TRunningWork::RequestStop() {
  std::lock_guard<std::mutex> hold(FLock);
  // The lock is held here, so a stopper that calls Add or Remove would block itself.
  for (auto& [key, stopper] : FStoppers) stopper();
  return static_cast<int>(FStoppers.size());
}

TRunningWork& RunningWork() {
  static TRunningWork work;
  return work;
}

}  // namespace tarvel
