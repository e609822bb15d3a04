// The I/O threads. Each loop runs the HTTP library's event processing for
// its own daemons (the library in epoll mode without threads of its own):
// it sleeps until the daemon's epoll descriptor has something ready, or a
// connection's timeout is due, then lets the library do what is ready,
// without ever blocking inside it. The library's own threaded epoll loop
// is not used: when one wait returned a full batch of events, it waited
// again, blocking, before handling them, and connections opened in a
// burst sat with their requests unread until another client connected.
//
// Work that may block (a page) is handed to the worker pool, which costs
// two thread switches and their system calls, more than a quick page
// takes to run. So a loop keeps the jobs of its run of the library and
// runs them itself after the run, one after another for up to a
// millisecond, each in the place of an idle worker
// (TWorkerPool::RunInPlace); with none kept, it runs a job waiting in the
// workers' queue the same way. That must not hold up the
// loop's other connections: each loop has a second thread standing by,
// and a watcher that finds a job running for longer than a slice hands
// the loop to it; the thread with the long job stands by once it is done.
// While a loop's standby is busy that way, the loop keeps no job.
//
// A loop also drives sources of its own (TLoopSource), such as a
// connection to a server its pages talk to: what they are given goes out
// before the loop next polls, and their answers are read in the loop's
// turns, so the jobs they move on are kept and run in place as well.
#pragma once

#include <microhttpd.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/wake_flag.h"

namespace tarvel {

class TWorkerPool;
class TEventLoops;

// Something a loop drives besides its daemons; it lives as long as the
// loops. Its calls come from whichever of the loop's threads runs the
// loop at the time, one at a time.
class TLoopSource {
public:
  using TClock = std::chrono::steady_clock;
  virtual ~TLoopSource() = default;
  // Before the loop may sleep: does what waits (writes), and says what to
  // watch (a descriptor of -1 for nothing) and, by lowering WakeBy, when
  // to look again at the latest.
  virtual pollfd Turn(TClock::time_point& WakeBy) = 0;
  // What the loop found on the descriptor. Jobs handed on meanwhile are
  // kept for the loop to run (TEventLoops::Keep).
  virtual void Ready(short Found) = 0;
};

// A loop, as its sources and the threads that run it see it.
class TLoopLink {
public:
  // The source attached under Key, or nullptr.
  TLoopSource* Source(const void* Key) const;
  // Attaches Source under Key; false (Source dropped) when the loop has
  // no room for another.
  bool Attach(const void* Key, std::unique_ptr<TLoopSource> Source) const;
  // Makes the loop take a turn soon: for a source given work by a thread
  // that does not run the loop's turn.
  void Wake() const;
  // TEventLoops::Keep, for the loop's thread in its run.
  bool Keep(std::function<void()> Job) const;
  bool operator==(const TLoopLink& Other) const { return FLoop == Other.FLoop; }

private:
  friend class TEventLoops;
  TLoopLink(TEventLoops& Loops, void* Loop) : FLoops(&Loops), FLoop(Loop) {}
  TEventLoops* FLoops;
  void* FLoop;  // a TEventLoops::TLoop
};

class TEventLoops {
public:
  // One loop for each entry of Daemons, serving the daemons in it; they
  // must have been started with MHD_USE_EPOLL and no internal thread.
  // Kept jobs run in the place of Workers' idle workers.
  TEventLoops(std::vector<std::vector<MHD_Daemon*>> Daemons, TWorkerPool& Workers);
  // Starts the loops' threads. Apart from the constructor, so that the
  // owner can make the loops reachable first: a request a loop takes at
  // once reaches a worker, which wakes the loops when it is done.
  void Start();
  ~TEventLoops();
  TEventLoops(const TEventLoops&) = delete;
  TEventLoops& operator=(const TEventLoops&) = delete;

  // Makes the loop serving Daemon run it now (every loop, for a daemon
  // none serves): a worker has resumed one of its connections, which the
  // library announces to no descriptor in this mode. A loop that is not
  // asleep is only told to look again, without a system call.
  void Wake(MHD_Daemon* Daemon);
  // Ends the loops and joins their threads; the daemons are the caller's
  // to stop. Wake may still be called meanwhile.
  void Stop();

  // For work being handed to the workers: on a loop's thread, inside the
  // library's run, keeps Job for this thread to run after the run (in a
  // worker's place; with none free, Job is called there to hand itself
  // on) and says true. False, keeping nothing, on any other thread, while
  // the loop has no thread standing by, when it keeps kKeptAtMost already,
  // and for a further job while a core is free (a worker takes it there).
  // Job may also be called on the watcher's thread, when the loop is
  // taken over before it ran; it must then hand itself on.
  bool Keep(std::function<void()> Job);
  // The loop this thread runs (in the library's run, a source's call or a
  // job run in place), or none.
  static std::optional<TLoopLink> Current();

  // The most jobs a loop keeps; further ones go to the workers.
  static constexpr size_t kKeptAtMost = 64;
  // How long a kept job may hold its loop before the standby takes over.
  static constexpr std::chrono::milliseconds kSlice{5};
  // The most sources a loop drives.
  static constexpr size_t kSourcesAtMost = 4;

private:
  friend class TLoopLink;
  struct TLoop {
    TEventLoops* Loops = nullptr;  // the loops it is one of
    std::vector<MHD_Daemon*> Daemons;
    // The stop descriptor, the wake descriptor, each daemon's epoll
    // descriptor, then the sources' (kWatchedBase + daemons on); used by
    // whichever thread runs the loop.
    std::vector<pollfd> Watched;
    int WakeFd = -1;                     // eventfd, written to wake the loop from its poll
    std::atomic<bool> Asleep{false};     // in (or about to enter) poll
    std::atomic<bool> Pending{false};    // a connection was resumed since the loop last looked
    TWakeFlag Called[2];                 // each thread's: the loop is now yours (or stop)
    std::mutex Lock;                     // guards the rest
    int Owner = 0;                       // the thread that runs the loop
    bool StandbyFree = true;             // the other waits to be called
    std::deque<std::function<void()>> Kept;  // jobs kept in the library's runs, first first
    bool InJob = false;                  // the owner runs a job in place
    uint64_t Started = 0;                // kept jobs started
    uint64_t StartedSeen = 0;            // Started when the watcher last looked
    // Sources, attached by the threads that run the loop: the first
    // SourceCount are set, and stay until the loops end.
    std::unique_ptr<TLoopSource> Sources[kSourcesAtMost];
    const void* SourceKeys[kSourcesAtMost] = {};
    std::atomic<size_t> SourceCount{0};
  };
  // A loop's thread Me (0 or 1): runs the loop while it is the owner and
  // stands by otherwise. Serve returns false when the loops stop and true
  // once the loop was handed to the other thread.
  void Drive(TLoop& Loop, int Me);
  bool Serve(TLoop& Loop, int Me);
  // The loop this thread runs the library or the sources for, while it
  // does: where Keep puts a job.
  static thread_local TLoop* tServing;
  // The loop this thread runs, from when it becomes the owner until it
  // stands by again (so also for the rest of a job that outlasted its
  // turn as owner: what it gives the sources is flushed by the new owner,
  // woken when the job ends).
  static thread_local TLoop* tDriving;
  enum class TRan { Nothing, Job, LostLoop };
  // The sources' turn before the poll: their descriptors after the
  // daemons', and how long the poll may wait at most (from Wait ms).
  int TurnSources(TLoop& Loop, int Wait);
  // Hands the sources what the poll found.
  void SourcesReady(TLoop& Loop);
  TRan RunKept(TLoop& Loop, int Me);
  void Watch();
  void Wake(TLoop& Loop);
  void CloseAll();

  TWorkerPool& FWorkers;
  int FStop;  // eventfd, readable once the loops are to end
  std::atomic<bool> FStopping{false};  // the same, for a loop that skips its poll
  std::vector<std::unique_ptr<TLoop>> FLoops;
  std::vector<std::thread> FThreads;
  std::thread FWatcher;
  TWakeFlag FWatcherCalled;                    // a kept job started while the watcher slept, or stop
  std::atomic<bool> FWatcherAsleep{false};     // waits for FWatcherCalled without a time limit
};

}  // namespace tarvel
