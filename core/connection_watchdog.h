// Deadlines that the HTTP library cannot set by itself: its own timeout
// counts only inactivity, so a client that trickles a request one byte at
// a time would hold its connection for ever. The watchdog gives every
// connection an absolute deadline while the server is waiting for it:
//   - a new connection must deliver a complete request header within
//     HeaderTimeout of connecting;
//   - after a response, the next request line must arrive within
//     KeepAliveTimeout, and its header within HeaderTimeout of the response;
//   - a body must arrive at MinBodyRate bytes a second on average (counted
//     from a second after the header), and the whole request within
//     RequestTimeout of its request line;
//   - while a request is being handled and answered there is no deadline.
// A connection past its deadline has its socket shut down, which makes the
// I/O thread that serves it see the end of the stream and close it; a request
// cut off that way is logged as a warning naming the peer. The same closes
// idle connections at once when the server stops.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "core/error_log.h"

namespace tarvel {

struct TServerConfig;

class TConnectionWatchdog {
public:
  using TClock = std::chrono::steady_clock;
  struct TEntry;

  // Keeps references to both; they must outlive the watchdog.
  TConnectionWatchdog(const TServerConfig& Config, TErrorLog& Log);
  ~TConnectionWatchdog();
  TConnectionWatchdog(const TConnectionWatchdog&) = delete;
  TConnectionWatchdog& operator=(const TConnectionWatchdog&) = delete;

  // The entry stays valid until Closed is called with it. Peer names the
  // client in log lines.
  TEntry* Opened(int Fd, std::string Peer);
  void RequestLineSeen(TEntry* Entry);
  // The header is in; its body, if any, is awaited until BodyDone.
  void HeaderComplete(TEntry* Entry);
  void BodyReceived(TEntry* Entry, uint64_t Bytes);
  void BodyDone(TEntry* Entry);
  void ResponseDone(TEntry* Entry);
  void Closed(TEntry* Entry);
  // The server is stopping: connections waiting for a request are shut
  // down now, the others as soon as their response is done.
  void CloseIdle();

private:
  void Watch();
  // Shuts down the overdue connections; returns the log lines for them.
  std::string ShutDownOverdue(TClock::time_point Now);
  // Why Entry is overdue at Now, or nothing.
  const char* Overdue(const TEntry& Entry, TClock::time_point Now) const;
  static void ShutDown(TEntry* Entry);

  const TServerConfig& FConfig;
  TErrorLog& FLog;
  std::mutex FLock;  // guards FEntries and FStopping
  std::condition_variable FWake;
  std::set<TEntry*> FEntries;  // owned
  std::atomic<bool> FClosingIdle = false;
  bool FStopping = false;
  std::thread FThread;
};

}  // namespace tarvel
