// Signals an administrator sends a running server: SIGHUP reloads the
// configuration, SIGUSR1 reopens the logs (after logrotate moved them).
// A signal handler may do next to nothing, so it only writes the signal's
// number into a pipe; a thread of this object reads it and runs the action
// there, where locks and allocation are allowed.
#pragma once

#include <functional>
#include <thread>
#include <vector>

#include <signal.h>

namespace tarvel {

class TSignalWatch {
public:
  using TAction = std::function<void(int Signal)>;

  // Handles Signals with Action until destroyed, then restores the handlers
  // that were there before. One watch at a time per process.
  TSignalWatch(std::vector<int> Signals, TAction Action);
  ~TSignalWatch();
  TSignalWatch(const TSignalWatch&) = delete;
  TSignalWatch& operator=(const TSignalWatch&) = delete;

private:
  void Run();

  std::vector<int> FSignals;
  std::vector<struct sigaction> FPrevious;
  TAction FAction;
  int FStop[2] = {-1, -1};  // a pipe that ends the thread
  std::thread FThread;
};

}  // namespace tarvel
