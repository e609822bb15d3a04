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
  bool described = FStop >= 0;
  for (std::vector<MHD_Daemon*>& daemons : Daemons) {
    FLoops.push_back(std::make_unique<TLoop>());
    TLoop& loop = *FLoops.back();
    loop.Daemons = std::move(daemons);
    loop.WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    described = described && loop.WakeFd >= 0;
    watched.push_back({{FStop, POLLIN, 0}, {loop.WakeFd, POLLIN, 0}});
    for (MHD_Daemon* daemon : loop.Daemons) watched.back().push_back({EpollFd(daemon), POLLIN, 0});
  }
  if (!described) {
    CloseAll();
    throw Exception("No event descriptor for the I/O threads");
  }
  FWatched = std::move(watched);
}

void TEventLoops::Start() {
  for (size_t i = FThreads.size(); i < FLoops.size(); ++i)
    FThreads.emplace_back([this, &loop = *FLoops[i], fds = std::move(FWatched[i])]() mutable { Run(loop, fds); });
}

TEventLoops::~TEventLoops() {
  Stop();
  CloseAll();
}

void TEventLoops::Stop() {
  FStopping.store(true);
  uint64_t one = 1;
  (void)!write(FStop, &one, sizeof one);
  for (std::thread& thread : FThreads)
    if (thread.joinable()) thread.join();
}

void TEventLoops::CloseAll() {
  if (FStop >= 0) close(FStop);
  for (const std::unique_ptr<TLoop>& loop : FLoops)
    if (loop->WakeFd >= 0) close(loop->WakeFd);
}

void TEventLoops::Wake(MHD_Daemon* Daemon) {
  for (const std::unique_ptr<TLoop>& loop : FLoops)
    if (std::find(loop->Daemons.begin(), loop->Daemons.end(), Daemon) != loop->Daemons.end())
      return Wake(*loop);
  for (const std::unique_ptr<TLoop>& loop : FLoops) Wake(*loop);
}

// Pending and Asleep are set in opposite order here and in Run, both
// sequentially consistent: either the loop sees Pending before it sleeps,
// or this sees it asleep and writes to its descriptor.
void TEventLoops::Wake(TLoop& Loop) {
  Loop.Pending.store(true);
  if (!Loop.Asleep.load()) return;
  uint64_t one = 1;
  (void)!write(Loop.WakeFd, &one, sizeof one);
}

void TEventLoops::Run(TLoop& Loop, std::vector<pollfd>& Watched) {
  pthread_setname_np(pthread_self(), "tarvel-io");
  for (;;) {
    MHD_UNSIGNED_LONG_LONG wait = kLongestWait;
    for (MHD_Daemon* daemon : Loop.Daemons) {
      MHD_UNSIGNED_LONG_LONG due = 0;
      if (MHD_get_timeout(daemon, &due) == MHD_YES) wait = std::min(wait, due);
    }
    Loop.Asleep.store(true);
    // A connection resumed since the last run is handled without a poll:
    // the library looks for ready sockets in its run anyway.
    if (Loop.Pending.exchange(false))
      for (pollfd& watched : Watched) watched.revents = 0;
    else
      poll(Watched.data(), Watched.size(), static_cast<int>(wait));
    Loop.Asleep.store(false);
    Loop.Pending.store(false);
    if (FStopping.load() || Watched[0].revents) return;
    uint64_t woken = 0;
    if (Watched[1].revents) (void)!read(Watched[1].fd, &woken, sizeof woken);
    // Without an internal thread the library never blocks in here.
    for (MHD_Daemon* daemon : Loop.Daemons) MHD_run(daemon);
  }
}

}  // namespace tarvel
