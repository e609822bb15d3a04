#include "core/connection_watchdog.h"

#include <sys/socket.h>

#include <atomic>

#include "core/server_config.h"

namespace tarvel {

// The I/O thread that serves the connection moves it from phase to phase
// once or more per request; those moves are atomic stores, so they take no
// lock that the other I/O threads and the watchdog share. A time is stored
// before the phase that reads it, and the phase last. The lock is only
// taken to add or remove an entry, which keeps a descriptor from being shut
// down after the system has handed its number to another connection.
struct TConnectionWatchdog::TEntry {
  enum TPhase { Fresh, Idle, Receiving, Body, Busy };
  using TTime = std::atomic<TClock::rep>;  // TClock::time_point::time_since_epoch().count()
  int Fd;
  std::string Peer;
  std::atomic<TPhase> Phase = Fresh;
  TTime Since = 0;         // connection start or end of the last response
  TTime RequestStart = 0;  // the request line's arrival
  TTime BodyStart = 0;     // the header's completion
  std::atomic<uint64_t> BodyBytes = 0;
};

namespace {
// How often deadlines are checked; a deadline is met to within this.
constexpr auto kTick = std::chrono::milliseconds(200);
// A body may start this late before its rate counts.
constexpr auto kBodyGrace = std::chrono::seconds(1);
using std::chrono::seconds;

using TClock = TConnectionWatchdog::TClock;
// The time as an entry stores it, and back.
TClock::rep Stamp() { return TClock::now().time_since_epoch().count(); }
TClock::time_point At(TClock::rep Count) { return TClock::time_point(TClock::duration(Count)); }
}  // namespace

TConnectionWatchdog::TConnectionWatchdog(const TServerConfig& Config, TErrorLog& Log)
    : FConfig(Config), FLog(Log), FThread([this] { Watch(); }) {}

TConnectionWatchdog::~TConnectionWatchdog() {
  {
    std::lock_guard<std::mutex> hold(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  FThread.join();
  for (TEntry* entry : FEntries) delete entry;
}

TConnectionWatchdog::TEntry* TConnectionWatchdog::Opened(int Fd, std::string Peer) {
  auto* entry = new TEntry{Fd, std::move(Peer)};
  entry->Since = Stamp();
  std::lock_guard<std::mutex> hold(FLock);
  FEntries.insert(entry);
  return entry;
}

void TConnectionWatchdog::RequestLineSeen(TEntry* Entry) {
  Entry->RequestStart = Stamp();
  Entry->Phase = TEntry::Receiving;
}

void TConnectionWatchdog::HeaderComplete(TEntry* Entry) {
  Entry->BodyStart = Stamp();
  Entry->BodyBytes = 0;
  Entry->Phase = TEntry::Body;
}

void TConnectionWatchdog::BodyReceived(TEntry* Entry, uint64_t Bytes) { Entry->BodyBytes += Bytes; }

void TConnectionWatchdog::BodyDone(TEntry* Entry) {
  TEntry::TPhase body = TEntry::Body;
  Entry->Phase.compare_exchange_strong(body, TEntry::Busy);
}

void TConnectionWatchdog::ResponseDone(TEntry* Entry) {
  Entry->Since = Stamp();
  Entry->Phase = TEntry::Idle;
  // CloseIdle sets the flag before it looks at the phases, and this reads
  // it after setting the phase: at least one of the two shuts it down.
  // The connection is this thread's, so its descriptor is still its own.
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
    std::string lines = ShutDownOverdue(TClock::now());
    if (lines.empty()) continue;
    hold.unlock();
    lines.pop_back();
    FLog.Write(lines, kLogWarning);
    hold.lock();
  }
}

const char* TConnectionWatchdog::Overdue(const TEntry& Entry, TClock::time_point Now) const {
  switch (Entry.Phase.load()) {
    case TEntry::Busy:
      return nullptr;
    case TEntry::Idle:
      return Now - At(Entry.Since) > seconds(FConfig.KeepAliveTimeout) ? "" : nullptr;
    case TEntry::Fresh:
      return Now - At(Entry.Since) > seconds(FConfig.HeaderTimeout) ? "" : nullptr;
    case TEntry::Receiving:
      return Now - At(Entry.Since) > seconds(FConfig.HeaderTimeout) ? "HeaderTimeout" : nullptr;
    case TEntry::Body:
      break;
  }
  if (FConfig.RequestTimeout > 0 && Now - At(Entry.RequestStart) > seconds(FConfig.RequestTimeout))
    return "RequestTimeout";
  auto counted = std::chrono::duration<double>(Now - At(Entry.BodyStart) - kBodyGrace).count();
  if (FConfig.MinBodyRate > 0 && counted > 0 && Entry.BodyBytes < counted * FConfig.MinBodyRate)
    return "MinBodyRate";
  return nullptr;
}

std::string TConnectionWatchdog::ShutDownOverdue(TClock::time_point Now) {
  std::string lines;
  for (TEntry* entry : FEntries) {
    const char* limit = Overdue(*entry, Now);
    if (!limit) continue;
    // Waiting connections that never started a request are closed quietly.
    if (*limit)
      lines += "Connection from " + entry->Peer + " closed: request not complete within " + limit + "\n";
    ShutDown(entry);
  }
  return lines;
}

void TConnectionWatchdog::ShutDown(TEntry* Entry) {
  shutdown(Entry->Fd, SHUT_RDWR);
  Entry->Phase = TEntry::Busy;  // once is enough: the connection is ending
}

}  // namespace tarvel
