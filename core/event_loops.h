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
#include <thread>
#include <vector>

#include "core/wake_flag.h"

namespace tarvel {

class TWorkerPool;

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

  // The most jobs a loop keeps; further ones go to the workers.
  static constexpr size_t kKeptAtMost = 64;
  // How long a kept job may hold its loop before the standby takes over.
  static constexpr std::chrono::milliseconds kSlice{5};

private:
  struct TLoop {
    std::vector<MHD_Daemon*> Daemons;
    // The stop descriptor, the wake descriptor, then each daemon's epoll
    // descriptor; used by whichever thread runs the loop.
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
  };
  // A loop's thread Me (0 or 1): runs the loop while it is the owner and
  // stands by otherwise. Serve returns false when the loops stop and true
  // once the loop was handed to the other thread.
  void Drive(TLoop& Loop, int Me);
  bool Serve(TLoop& Loop, int Me);
  // The loop this thread runs the library for, while it does: where Keep
  // puts a job.
  static thread_local TLoop* tServing;
  enum class TRan { Nothing, Job, LostLoop };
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
