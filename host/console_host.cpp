#include "host/console_host.h"

#include <pthread.h>
#include <signal.h>

#include <iostream>

#include "host/core_binding.h"
#include "host/server_control.h"
#include "host/service_notify.h"

namespace tarvel {

namespace {

// One line per line of the message, whatever its line ends.
void PrintError(const std::string& Message) {
  std::string text;
  for (char c : Message)
    if (c != '\r') text += c;
  std::cerr << text << std::endl;
}

}  // namespace

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

int RunConsole(const std::string& ModuleFolder) {
  // Blocked before the core starts its threads, so they inherit the mask
  // and the signals wait here for sigwait.
  sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  TCoreBinding core(ModuleFolder);
  TServerControl control(core, PrintError);
  control.FormCreate();
  if (!core.CoreInitialized()) {
    std::cerr << "tarvel: " << core.LastError() << std::endl;
    control.FormClose();
    return 1;
  }
  std::cerr << "tarvel: running; press Ctrl+C to stop" << std::endl;
  NotifyReady("Serving");
  int received = 0;
  sigwait(&signals, &received);
  NotifyStopping();
  std::cerr << "tarvel: stopping" << std::endl;
  control.FormClose();
  return 0;
}

}  // namespace tarvel
