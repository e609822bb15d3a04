#include "core/event_loops.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "core/worker_pool.h"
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

// How long a loop runs kept jobs one after another before it sees to its
// connections again.
constexpr std::chrono::microseconds kBatch{1000};

// How long the watcher goes on looking after the last kept job started.
constexpr std::chrono::milliseconds kWatchWhileIdle{50};

// Where the daemons' descriptors start in a loop's watched list.
constexpr size_t kWatchedBase = 2;

// Where the sources' descriptors start in a loop's watched list.
size_t SourcesAt(const std::vector<MHD_Daemon*>& Daemons) { return kWatchedBase + Daemons.size(); }

// A loop that has work at hand turn after turn polls (without waiting)
// every this many turns all the same.
constexpr unsigned kPollEvery = 4;

}  // namespace

thread_local TEventLoops::TLoop* TEventLoops::tServing = nullptr;
thread_local TEventLoops::TLoop* TEventLoops::tDriving = nullptr;

TLoopSource* TLoopLink::Source(const void* Key) const {
  auto& loop = *static_cast<TEventLoops::TLoop*>(FLoop);
  size_t count = loop.SourceCount.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; ++i)
    if (loop.SourceKeys[i] == Key) return loop.Sources[i].get();
  return nullptr;
}

bool TLoopLink::Attach(const void* Key, std::unique_ptr<TLoopSource> Source) const {
  auto& loop = *static_cast<TEventLoops::TLoop*>(FLoop);
  std::lock_guard<std::mutex> hold(loop.Lock);
  size_t count = loop.SourceCount.load(std::memory_order_relaxed);
  if (count == TEventLoops::kSourcesAtMost) return false;
  loop.Sources[count] = std::move(Source);
  loop.SourceKeys[count] = Key;
  loop.SourceCount.store(count + 1, std::memory_order_release);
  return true;
}

void TLoopLink::Wake() const { FLoops->Wake(*static_cast<TEventLoops::TLoop*>(FLoop)); }

bool TLoopLink::Keep(std::function<void()> Job) const { return FLoops->Keep(std::move(Job)); }

std::optional<TLoopLink> TEventLoops::Current() {
  if (!tDriving) return std::nullopt;
  return TLoopLink(*tDriving->Loops, tDriving);
}

TEventLoops::TEventLoops(std::vector<std::vector<MHD_Daemon*>> Daemons, TWorkerPool& Workers)
    : FWorkers(Workers), FStop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // Everything that can fail is done before the first thread starts.
  bool described = FStop >= 0;
  for (std::vector<MHD_Daemon*>& daemons : Daemons) {
    FLoops.push_back(std::make_unique<TLoop>());
    TLoop& loop = *FLoops.back();
    loop.Loops = this;
    loop.Daemons = std::move(daemons);
    loop.WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    described = described && loop.WakeFd >= 0;
    loop.Watched = {{FStop, POLLIN, 0}, {loop.WakeFd, POLLIN, 0}};
    for (MHD_Daemon* daemon : loop.Daemons) loop.Watched.push_back({EpollFd(daemon), POLLIN, 0});
  }
  if (!described) {
    CloseAll();
    throw Exception("No event descriptor for the I/O threads");
  }
}

void TEventLoops::Start() {
  if (!FThreads.empty()) return;
  for (const std::unique_ptr<TLoop>& loop : FLoops)
    for (int me : {0, 1}) FThreads.emplace_back([this, &loop = *loop, me] { Drive(loop, me); });
  FWatcher = std::thread([this] { Watch(); });
}

TEventLoops::~TEventLoops() {
  Stop();
  CloseAll();
}

void TEventLoops::Stop() {
  FStopping.store(true);
  uint64_t one = 1;
  (void)!write(FStop, &one, sizeof one);
  for (const std::unique_ptr<TLoop>& loop : FLoops)
    for (TWakeFlag& called : loop->Called) called.Post();
  FWatcherCalled.Post();
  for (std::thread& thread : FThreads)
    if (thread.joinable()) thread.join();
  if (FWatcher.joinable()) FWatcher.join();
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

// Pending and Asleep are set in opposite order here and in Serve, both
// sequentially consistent: either the loop sees Pending before it sleeps,
// or this sees it asleep and writes to its descriptor.
void TEventLoops::Wake(TLoop& Loop) {
  Loop.Pending.store(true);
  if (!Loop.Asleep.load()) return;
  uint64_t one = 1;
  (void)!write(Loop.WakeFd, &one, sizeof one);
}

bool TEventLoops::Keep(std::function<void()> Job) {
  TLoop* loop = tServing;
  if (!loop) return false;
  std::lock_guard<std::mutex> hold(loop->Lock);
  if (!loop->StandbyFree || loop->Kept.size() >= kKeptAtMost) return false;
  // A second one goes to a worker while a core is free for it.
  if (!loop->Kept.empty() && FWorkers.CoreFree()) return false;
  loop->Kept.push_back(std::move(Job));
  return true;
}

void TEventLoops::Drive(TLoop& Loop, int Me) {
  pthread_setname_np(pthread_self(), "tarvel-io");
  while (!FStopping.load()) {
    bool owner = false;
    {
      std::lock_guard<std::mutex> hold(Loop.Lock);
      owner = Loop.Owner == Me;
    }
    if (!owner)
      Loop.Called[Me].Wait();
    else if (!Serve(Loop, Me))
      return;
  }
}

bool TEventLoops::Serve(TLoop& Loop, int Me) {
  std::vector<pollfd>& watched = Loop.Watched;
  TRan ran = TRan::Nothing;
  auto keptMore = [&Loop] {
    std::lock_guard<std::mutex> hold(Loop.Lock);
    return !Loop.Kept.empty();
  };
  FWorkers.Awake(true);
  tDriving = &Loop;
  struct TAsleep {
    TWorkerPool& Workers;
    ~TAsleep() {
      Workers.Awake(false);
      tDriving = nullptr;
    }
  } asleep{FWorkers};
  const size_t sourcesAt = SourcesAt(Loop.Daemons);
  unsigned skipped = 0;  // polls skipped in a row
  for (;;) {
    MHD_UNSIGNED_LONG_LONG wait = kLongestWait;
    for (MHD_Daemon* daemon : Loop.Daemons) {
      MHD_UNSIGNED_LONG_LONG due = 0;
      if (MHD_get_timeout(daemon, &due) == MHD_YES) wait = std::min(wait, due);
    }
    Loop.Asleep.store(true);
    // A connection resumed since the last run is handled without a poll:
    // the library looks for ready sockets in its run anyway. So are jobs
    // still kept, and one waiting for a worker after one has run here.
    // The sources write only before a poll, so that what a whole cycle
    // gave them goes out at once; a loop with sources kept that busy still
    // polls, at once, every few turns.
    const bool busy = Loop.Pending.exchange(false) || keptMore() || (ran == TRan::Job && FWorkers.HasQueued());
    bool runDaemons = true;
    if (busy && (Loop.SourceCount.load(std::memory_order_relaxed) == 0 || ++skipped % kPollEvery != 0)) {
      for (pollfd& fd : watched) fd.revents = 0;
    } else {
      const int sourcesWait = TurnSources(Loop, busy ? 0 : static_cast<int>(wait));
      if (!busy) {
        skipped = 0;
        FWorkers.Awake(false);
      }
      int ready = poll(watched.data(), watched.size(), sourcesWait);
      if (!busy) FWorkers.Awake(true);
      // Woken for a source alone, the library has nothing to do: its run
      // would only ask its epoll descriptor again.
      runDaemons = busy || ready <= 0 ||
                   std::any_of(watched.begin() + 1, watched.begin() + static_cast<ptrdiff_t>(sourcesAt),
                               [](const pollfd& fd) { return fd.revents != 0; });
    }
    Loop.Asleep.store(false);
    Loop.Pending.store(false);
    if (FStopping.load() || watched[0].revents) return false;
    uint64_t woken = 0;
    if (watched[1].revents) (void)!read(watched[1].fd, &woken, sizeof woken);
    // Without an internal thread the library never blocks in here.
    tServing = &Loop;
    if (runDaemons)
      for (MHD_Daemon* daemon : Loop.Daemons) MHD_run(daemon);
    SourcesReady(Loop);
    tServing = nullptr;
    // The jobs kept run one after another for up to a batch's time, and
    // their answers then leave together.
    auto batchEnd = std::chrono::steady_clock::now() + kBatch;
    do ran = RunKept(Loop, Me);
    while (ran == TRan::Job && keptMore() && std::chrono::steady_clock::now() < batchEnd);
    if (ran == TRan::LostLoop) {
      // What the long job gave the sources goes out in the new owner's turn.
      Wake(Loop);
      return true;
    }
  }
}

int TEventLoops::TurnSources(TLoop& Loop, int Wait) {
  std::vector<pollfd>& watched = Loop.Watched;
  watched.resize(SourcesAt(Loop.Daemons));
  size_t count = Loop.SourceCount.load(std::memory_order_acquire);
  if (count == 0) return Wait;
  auto now = TLoopSource::TClock::now();
  auto wakeBy = now + std::chrono::milliseconds(Wait);
  for (size_t i = 0; i < count; ++i) watched.push_back(Loop.Sources[i]->Turn(wakeBy));
  auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeBy - now).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, Wait));
}

void TEventLoops::SourcesReady(TLoop& Loop) {
  std::vector<pollfd>& watched = Loop.Watched;
  const size_t at = SourcesAt(Loop.Daemons);
  for (size_t i = at; i < watched.size(); ++i)
    if (watched[i].fd >= 0 && watched[i].revents) Loop.Sources[i - at]->Ready(watched[i].revents);
}

// Runs the job kept in the last run, or else one waiting in the workers'
// queue while the loop has its standby.
TEventLoops::TRan TEventLoops::RunKept(TLoop& Loop, int Me) {
  std::function<void()> job;
  {
    std::lock_guard<std::mutex> hold(Loop.Lock);
    if (!Loop.Kept.empty()) {
      job = std::move(Loop.Kept.front());
      Loop.Kept.pop_front();
    } else if (!Loop.StandbyFree || !FWorkers.HasQueued()) {
      return TRan::Nothing;
    }
    Loop.InJob = true;
    ++Loop.Started;
  }
  // InJob before FWatcherAsleep here, the opposite in Watch: either this
  // sees the watcher asleep, or the watcher sees the job.
  if (FWatcherAsleep.load()) FWatcherCalled.Post();
  // Whether this thread will look for the next queued job itself.
  auto goOn = [&Loop, Me] {
    std::lock_guard<std::mutex> hold(Loop.Lock);
    return Loop.Owner == Me && Loop.StandbyFree;
  };
  bool ran = job ? FWorkers.RunInPlace(job, goOn) : FWorkers.RunQueuedInPlace(goOn);
  // With no worker's place free, the kept job hands itself on.
  if (job && !ran) job();
  std::lock_guard<std::mutex> hold(Loop.Lock);
  Loop.InJob = false;
  if (Loop.Owner != Me) {
    Loop.StandbyFree = true;
    return TRan::LostLoop;
  }
  return ran ? TRan::Job : TRan::Nothing;
}

// Looks at the loops every slice while kept jobs run, and hands a loop
// whose job has run since the last look to its standby thread. After a
// while without kept jobs it sleeps until one starts, so an idle server
// has no ticking thread.
void TEventLoops::Watch() {
  auto lastJob = std::chrono::steady_clock::now();
  uint64_t startedBefore = 0;
  while (!FStopping.load()) {
    uint64_t started = 0;
    for (const std::unique_ptr<TLoop>& each : FLoops) {
      TLoop& loop = *each;
      int standby = -1;
      std::deque<std::function<void()>> unstarted;
      {
        std::lock_guard<std::mutex> hold(loop.Lock);
        started += loop.Started;
        if (!loop.InJob) continue;
        if (loop.Started != loop.StartedSeen) {
          loop.StartedSeen = loop.Started;
          continue;
        }
        if (!loop.StandbyFree) continue;
        standby = 1 - loop.Owner;
        loop.Owner = standby;
        loop.StandbyFree = false;
        unstarted.swap(loop.Kept);
      }
      loop.Called[standby].Post();
      // Jobs kept after the long one hand themselves on from here.
      for (std::function<void()>& job : unstarted) job();
    }
    auto now = std::chrono::steady_clock::now();
    if (started != startedBefore) lastJob = now;
    startedBefore = started;
    if (now - lastJob < kWatchWhileIdle) {
      FWatcherCalled.WaitUntil(now + kSlice);
      continue;
    }
    FWatcherAsleep.store(true);
    bool running = false;
    for (const std::unique_ptr<TLoop>& each : FLoops) {
      std::lock_guard<std::mutex> hold(each->Lock);
      running = running || each->InJob;
    }
    if (!running && !FStopping.load()) FWatcherCalled.Wait();
    FWatcherAsleep.store(false);
    lastJob = std::chrono::steady_clock::now();
  }
}

}  // namespace tarvel
