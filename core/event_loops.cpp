#include "core/event_loops.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "rtl/exception.h"

namespace tarvel {

namespace {

// The longest sleep: a bound in case the library misjudges a timeout.
constexpr MHD_UNSIGNED_LONG_LONG kLongestWait = 1000;

int EpollFd(MHD_Daemon* Daemon) {
  const MHD_DaemonInfo* info = MHD_get_daemon_info(Daemon, MHD_DAEMON_INFO_EPOLL_FD);
  if (!info) throw Exception("The HTTP daemon has no epoll descriptor");
  return info->epoll_fd;
}

}  // namespace

TEventLoops::TEventLoops(std::vector<std::vector<MHD_Daemon*>> Daemons)
    : FStop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // Everything that can fail is done before the first thread starts.
  std::vector<std::vector<pollfd>> watched;
  for (const std::vector<MHD_Daemon*>& daemons : Daemons) {
    FWakes.push_back(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    watched.push_back({{FStop, POLLIN, 0}, {FWakes.back(), POLLIN, 0}});
    for (MHD_Daemon* daemon : daemons) watched.back().push_back({EpollFd(daemon), POLLIN, 0});
  }
  if (FStop < 0 || std::find(FWakes.begin(), FWakes.end(), -1) != FWakes.end()) {
    CloseAll();
    throw Exception("No event descriptor for the I/O threads");
  }
  for (size_t i = 0; i < Daemons.size(); ++i)
    FThreads.emplace_back([this, daemons = std::move(Daemons[i]), fds = std::move(watched[i])]() mutable {
      Run(daemons, fds);
    });
}

TEventLoops::~TEventLoops() {
  Stop();
  CloseAll();
}

void TEventLoops::Stop() {
  uint64_t one = 1;
  (void)!write(FStop, &one, sizeof one);
  for (std::thread& thread : FThreads)
    if (thread.joinable()) thread.join();
}

void TEventLoops::CloseAll() {
  if (FStop >= 0) close(FStop);
  for (int wake : FWakes)
    if (wake >= 0) close(wake);
}

void TEventLoops::Wake() {
  uint64_t one = 1;
  for (int wake : FWakes) (void)!write(wake, &one, sizeof one);
}

void TEventLoops::Run(const std::vector<MHD_Daemon*>& Daemons, std::vector<pollfd>& Watched) {
  pthread_setname_np(pthread_self(), "tarvel-io");
  for (;;) {
    MHD_UNSIGNED_LONG_LONG wait = kLongestWait;
    for (MHD_Daemon* daemon : Daemons) {
      MHD_UNSIGNED_LONG_LONG due = 0;
      if (MHD_get_timeout(daemon, &due) == MHD_YES) wait = std::min(wait, due);
    }
    poll(Watched.data(), Watched.size(), static_cast<int>(wait));
    if (Watched[0].revents) return;
    uint64_t woken = 0;
    if (Watched[1].revents) (void)!read(Watched[1].fd, &woken, sizeof woken);
    // Without an internal thread the library never blocks in here.
    for (MHD_Daemon* daemon : Daemons) MHD_run(daemon);
  }
}

}  // namespace tarvel
