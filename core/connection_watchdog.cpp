#include "core/connection_watchdog.h"

#include <sys/socket.h>

namespace tarvel {

struct TConnectionWatchdog::TEntry {
  enum TPhase { Fresh, Idle, Receiving, Busy };
  int Fd;
  TPhase Phase = Fresh;
  TClock::time_point Since;  // connection start or end of the last response
};

namespace {
// How often deadlines are checked; a deadline is met to within this.
constexpr auto kTick = std::chrono::milliseconds(200);
}  // namespace

TConnectionWatchdog::TConnectionWatchdog(int32_t HeaderTimeout, int32_t KeepAliveTimeout)
    : FHeaderTimeout(std::chrono::seconds(HeaderTimeout)),
      FKeepAliveTimeout(std::chrono::seconds(KeepAliveTimeout)),
      FThread([this] { Watch(); }) {}

TConnectionWatchdog::~TConnectionWatchdog() {
  {
    std::lock_guard<std::mutex> hold(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  FThread.join();
  for (TEntry* entry : FEntries) delete entry;
}

TConnectionWatchdog::TEntry* TConnectionWatchdog::Opened(int Fd) {
  auto* entry = new TEntry{Fd, TEntry::Fresh, TClock::now()};
  std::lock_guard<std::mutex> hold(FLock);
  FEntries.insert(entry);
  return entry;
}

void TConnectionWatchdog::RequestLineSeen(TEntry* Entry) {
  std::lock_guard<std::mutex> hold(FLock);
  Entry->Phase = TEntry::Receiving;
}

void TConnectionWatchdog::HeaderComplete(TEntry* Entry) {
  std::lock_guard<std::mutex> hold(FLock);
  Entry->Phase = TEntry::Busy;
}

void TConnectionWatchdog::ResponseDone(TEntry* Entry) {
  std::lock_guard<std::mutex> hold(FLock);
  Entry->Phase = TEntry::Idle;
  Entry->Since = TClock::now();
  if (FClosingIdle) ShutDown(Entry);
}

void TConnectionWatchdog::CloseIdle() {
  std::lock_guard<std::mutex> hold(FLock);
  FClosingIdle = true;
  for (TEntry* entry : FEntries)
    if (entry->Phase == TEntry::Fresh || entry->Phase == TEntry::Idle) ShutDown(entry);
}

void TConnectionWatchdog::Closed(TEntry* Entry) {
  // Under the lock, so the watchdog never shuts down a descriptor number
  // that the system has already handed to another connection.
  std::lock_guard<std::mutex> hold(FLock);
  FEntries.erase(Entry);
  delete Entry;
}

void TConnectionWatchdog::Watch() {
  std::unique_lock<std::mutex> hold(FLock);
  while (!FStopping) {
    FWake.wait_for(hold, kTick);
    ShutDownOverdue(TClock::now());
  }
}

void TConnectionWatchdog::ShutDownOverdue(TClock::time_point Now) {
  for (TEntry* entry : FEntries) {
    if (entry->Phase == TEntry::Busy) continue;
    auto limit = entry->Phase == TEntry::Idle ? FKeepAliveTimeout : FHeaderTimeout;
    if (Now - entry->Since > limit) ShutDown(entry);
  }
}

void TConnectionWatchdog::ShutDown(TEntry* Entry) {
  shutdown(Entry->Fd, SHUT_RDWR);
  Entry->Phase = TEntry::Busy;  // once is enough: the connection is ending
}

}  // namespace tarvel
