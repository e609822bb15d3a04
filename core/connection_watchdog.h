// Deadlines that the HTTP library cannot set by itself: its own timeout
// counts only inactivity, so a client that trickles a request one byte at
// a time would hold its connection for ever. The watchdog gives every
// connection an absolute deadline while the server is waiting for it:
//   - a new connection must deliver a complete request header within
//     HeaderTimeout of connecting;
//   - after a response, the next request line must arrive within
//     KeepAliveTimeout, and its header within HeaderTimeout of the response;
//   - while a request is being handled and answered there is no deadline.
// A connection past its deadline has its socket shut down, which makes the
// library's thread for it see the end of the stream and close it. The same
// closes idle connections at once when the server stops.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

namespace tarvel {

class TConnectionWatchdog {
public:
  using TClock = std::chrono::steady_clock;
  struct TEntry;

  TConnectionWatchdog(int32_t HeaderTimeout, int32_t KeepAliveTimeout);
  ~TConnectionWatchdog();
  TConnectionWatchdog(const TConnectionWatchdog&) = delete;
  TConnectionWatchdog& operator=(const TConnectionWatchdog&) = delete;

  // The entry stays valid until Closed is called with it.
  TEntry* Opened(int Fd);
  void RequestLineSeen(TEntry* Entry);
  void HeaderComplete(TEntry* Entry);
  void ResponseDone(TEntry* Entry);
  void Closed(TEntry* Entry);
  // The server is stopping: connections waiting for a request are shut
  // down now, the others as soon as their response is done.
  void CloseIdle();

private:
  void Watch();
  void ShutDownOverdue(TClock::time_point Now);
  static void ShutDown(TEntry* Entry);

  const TClock::duration FHeaderTimeout;
  const TClock::duration FKeepAliveTimeout;
  std::mutex FLock;  // guards FEntries, every entry's fields, FClosingIdle and FStopping
  std::condition_variable FWake;
  std::set<TEntry*> FEntries;  // owned
  bool FClosingIdle = false;
  bool FStopping = false;
  std::thread FThread;
};

}  // namespace tarvel
