// SIGTERM and SIGINT in tray mode: the program ends as the menu's Exit
// ends it (server stopped, core released, icon gone) instead of dying with
// the server running. The signals are blocked for every thread and read
// from a descriptor that the event loop watches, so the handler runs as an
// ordinary event.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tarvel {

class TStopSignals {
public:
  // Blocks the signals; call before any other thread starts, so that every
  // thread inherits the mask.
  TStopSignals();
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

  // From now on (needs the application object) each stop signal calls OnStop.
  void Watch(std::function<void()> OnStop);

private:
  int FFd = -1;
  std::unique_ptr<QSocketNotifier> FNotifier;
};

}  // namespace tarvel
