/*
 * Finds out whether a tray is usable by forking a child that creates a QApplication and answers
 * through its exit status. ProbeDesktop rules out an environment without a display first, then
 * maps the answer: 0 is Ready, kNoTray is NoTray, and anything else, a crash or a timeout
 * included, is NoDisplay.
 */
#include "host/tray/desktop_probe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace tarvel {

namespace {

constexpr int kNoTray = 3;
constexpr auto kProbeTimeout = std::chrono::seconds(15);

[[noreturn]] void Probe() {
  // Qt's complaints about a missing display are the parent's to explain.
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDERR_FILENO);
  int argc = 1;
  char name[] = "tarvel";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  // _exit skips the exit handlers and stream buffers that the child inherited from the parent.
  _exit(QSystemTrayIcon::isSystemTrayAvailable() ? 0 : kNoTray);
}

// The child's exit status, or -1 when it had to be stopped.
int Wait(pid_t Child) {
  auto deadline = std::chrono::steady_clock::now() + kProbeTimeout;
  int status = 0;
  while (waitpid(Child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(Child, SIGKILL);
      // Reaps the killed child, which would otherwise stay as a zombie.
      waitpid(Child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child ended by a signal has no exit status, so it also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TDesktop ProbeDesktop() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(x11 && *x11) && !(wayland && *wayland)) return TDesktop::NoDisplay;
  pid_t child = fork();
  if (child < 0) return TDesktop::NoDisplay;
  // Probe never returns, so only the parent gets past this line.
  if (child == 0) Probe();
  int status = Wait(child);
  if (status == 0) return TDesktop::Ready;
  return status == kNoTray ? TDesktop::NoTray : TDesktop::NoDisplay;
}

}  // namespace tarvel
