// Holds a request inside a test extension's handler until the test lets it
// go. The gate travels to the handler as the parameter "gate=<address>",
// which works because the test, the core engine and the extension share
// one process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace tarvel::testing {

class Gate {
public:
  void Enter() {
    std::unique_lock<std::mutex> hold(FLock);
    FEntered = true;
    FChanged.notify_all();
    FChanged.wait(hold, [this] { return FOpen; });
  }
  // False when no request entered within the time.
  bool WaitEntered(int Milliseconds = 10000) {
    std::unique_lock<std::mutex> hold(FLock);
    return FChanged.wait_for(hold, std::chrono::milliseconds(Milliseconds), [this] { return FEntered; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(FLock);
    FOpen = true;
    FChanged.notify_all();
  }
  std::string Param() const { return "gate=" + std::to_string(reinterpret_cast<std::uintptr_t>(this)); }
  static Gate* From(const std::string& Text) {
    return Text.empty() ? nullptr : reinterpret_cast<Gate*>(std::stoull(Text));
  }

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FEntered = false;
  bool FOpen = false;
};

}  // namespace tarvel::testing
