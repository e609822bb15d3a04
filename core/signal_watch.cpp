/*
 * Carries signals from Handler to FAction through gSignalPipe, which is global because a handler
 * is given no object. Run waits on that pipe and on FStop, whose single byte ends the thread.
 */
#include "core/signal_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "rtl/exception.h"

namespace tarvel {

namespace {

int gSignalPipe[2] = {-1, -1};  // written by the handler, read by the watch's thread

void Handler(int Signal) {
  // The write may change errno under the code the signal interrupted, so it is put back.
  int saved = errno;
  unsigned char number = static_cast<unsigned char>(Signal);
  [[maybe_unused]] ssize_t ignored = write(gSignalPipe[1], &number, 1);
  errno = saved;
}

void OpenPipe(int (&Ends)[2]) {
  // Non-blocking, so Handler cannot hang on a full pipe and Run's read loop ends once the pipe is
  // empty.
  if (pipe2(Ends, O_CLOEXEC | O_NONBLOCK) != 0) throw Exception("Cannot create a pipe for signals");
}

void ClosePipe(int (&Ends)[2]) {
  for (int& fd : Ends) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

TSignalWatch::TSignalWatch(std::vector<int> Signals, TAction Action)
    : FSignals(std::move(Signals)), FPrevious(FSignals.size()), FAction(std::move(Action)) {
  // The pipes come before the handlers, which write to them at the first signal.
  OpenPipe(gSignalPipe);
  OpenPipe(FStop);
  struct sigaction handling{};
  handling.sa_handler = Handler;
  handling.sa_flags = SA_RESTART;
  sigemptyset(&handling.sa_mask);
  for (size_t i = 0; i < FSignals.size(); ++i) sigaction(FSignals[i], &handling, &FPrevious[i]);
  FThread = std::thread([this] { Run(); });
}

TSignalWatch::~TSignalWatch() {
  for (size_t i = 0; i < FSignals.size(); ++i) sigaction(FSignals[i], &FPrevious[i], nullptr);
  char stop = 0;
  [[maybe_unused]] ssize_t ignored = write(FStop[1], &stop, 1);
  // The thread polls both pipes, so it must end before they are closed.
  FThread.join();
  ClosePipe(FStop);
  ClosePipe(gSignalPipe);
}

void TSignalWatch::Run() {
  pollfd wait[2] = {{gSignalPipe[0], POLLIN, 0}, {FStop[0], POLLIN, 0}};
  for (;;) {
    if (poll(wait, 2, -1) < 0 && errno != EINTR) return;
    // A stop goes first: numbers still in the signal pipe are then not acted on.
    if (wait[1].revents) return;
    unsigned char number = 0;
    while (read(gSignalPipe[0], &number, 1) == 1) FAction(number);
  }
}

}  // namespace tarvel
