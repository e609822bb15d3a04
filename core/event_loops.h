// The I/O threads. Each runs the HTTP library's event processing for its
// own daemons (the library in epoll mode without threads of its own):
// it sleeps until the daemon's epoll descriptor has something ready, or a
// connection's timeout is due, then lets the library do what is ready,
// without ever blocking inside it. The library's own threaded epoll loop
// is not used: when one wait returned a full batch of events, it waited
// again, blocking, before handling them, and connections opened in a
// burst sat with their requests unread until another client connected.
#pragma once

#include <microhttpd.h>
#include <poll.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tarvel {

class TEventLoops {
public:
  // One loop for each entry of Daemons, serving the daemons in it; they
  // must have been started with MHD_USE_EPOLL and no internal thread.
  explicit TEventLoops(std::vector<std::vector<MHD_Daemon*>> Daemons);
  // Starts a thread for each loop. Apart from the constructor, so that the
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

private:
  struct TLoop {
    std::vector<MHD_Daemon*> Daemons;
    int WakeFd = -1;                     // eventfd, written to wake the loop from its poll
    std::atomic<bool> Asleep{false};     // in (or about to enter) poll
    std::atomic<bool> Pending{false};    // a connection was resumed since the loop last looked
  };
  // Watched: the stop descriptor, the loop's wake descriptor, then each
  // daemon's epoll descriptor.
  void Run(TLoop& Loop, std::vector<pollfd>& Watched);
  void Wake(TLoop& Loop);
  void CloseAll();

  int FStop;  // eventfd, readable once the loops are to end
  std::atomic<bool> FStopping{false};  // the same, for a loop that skips its poll
  std::vector<std::unique_ptr<TLoop>> FLoops;
  std::vector<std::vector<pollfd>> FWatched;  // each loop's, handed to its thread by Start
  std::vector<std::thread> FThreads;
};

}  // namespace tarvel
