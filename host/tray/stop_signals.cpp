/*
 * Holds the stop signals blocked from construction on and, once Watch has run, lets a notifier
 * turn them into calls of OnStop.
 */
#include "host/tray/stop_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "host/console_host.h"

namespace tarvel {

TStopSignals::TStopSignals() {
  sigset_t wanted = StopSignals();
  pthread_sigmask(SIG_BLOCK, &wanted, nullptr);
  FFd = signalfd(-1, &wanted, SFD_CLOEXEC | SFD_NONBLOCK);
}

TStopSignals::~TStopSignals() {
  // Stop watching before the descriptor closes.
  FNotifier.reset();
  if (FFd >= 0) close(FFd);
}

void TStopSignals::Watch(std::function<void()> OnStop) {
  if (FFd < 0) return;
  FNotifier = std::make_unique<QSocketNotifier>(FFd, QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this, OnStop = std::move(OnStop)] {
    signalfd_siginfo info;
    // Reads until nothing is left, so signals pending together give one OnStop.
    while (read(FFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    OnStop();
  });
}

}  // namespace tarvel
