// Work that may run for long inside a request (a page's script) registers
// here while it runs, so that the core engine can ask it to end when the
// server stops and the grace period for requests in flight is over. One
// registry per process, shared by the core and every extension library.
#pragma once

#include <functional>
#include <map>
#include <mutex>

namespace tarvel {

class TRunningWork {
public:
  using TStopper = std::function<void()>;

  // Stopper may be called from any thread until Remove(Key) returns.
  void Add(const void* Key, TStopper Stopper);
  void Remove(const void* Key);
  // Calls every registered stopper once; returns how many there were.
  int RequestStop();

private:
  std::mutex FLock;  // guards FStoppers; held while a stopper runs, so Remove waits for it
  std::map<const void*, TStopper> FStoppers;
};

TRunningWork& RunningWork();

// Registers for the length of a scope.
class TRunningWorkScope {
public:
  TRunningWorkScope(const void* Key, TRunningWork::TStopper Stopper) : FKey(Key) {
    RunningWork().Add(Key, std::move(Stopper));
  }
  ~TRunningWorkScope() { RunningWork().Remove(FKey); }
  TRunningWorkScope(const TRunningWorkScope&) = delete;
  TRunningWorkScope& operator=(const TRunningWorkScope&) = delete;

private:
  const void* FKey;
};

}  // namespace tarvel
