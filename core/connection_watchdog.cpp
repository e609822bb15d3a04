#include "core/connection_watchdog.h"

#include <sys/socket.h>

#include "core/server_config.h"

namespace tarvel {

struct TConnectionWatchdog::TEntry {
  enum TPhase { Fresh, Idle, Receiving, Body, Busy };
  int Fd;
  std::string Peer;
  TPhase Phase = Fresh;
  TClock::time_point Since{};         // connection start or end of the last response
  TClock::time_point RequestStart{};  // the request line's arrival
  TClock::time_point BodyStart{};     // the header's completion
  uint64_t BodyBytes = 0;
};

namespace {
// How often deadlines are checked; a deadline is met to within this.
constexpr auto kTick = std::chrono::milliseconds(200);
// A body may start this late before its rate counts.
constexpr auto kBodyGrace = std::chrono::seconds(1);
using std::chrono::seconds;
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
  entry->Since = TClock::now();
  std::lock_guard<std::mutex> hold(FLock);
  FEntries.insert(entry);
  return entry;
}

void TConnectionWatchdog::RequestLineSeen(TEntry* Entry) {
  std::lock_guard<std::mutex> hold(FLock);
  Entry->Phase = TEntry::Receiving;
  Entry->RequestStart = TClock::now();
}

void TConnectionWatchdog::HeaderComplete(TEntry* Entry) {
  std::lock_guard<std::mutex> hold(FLock);
  Entry->Phase = TEntry::Body;
  Entry->BodyStart = TClock::now();
  Entry->BodyBytes = 0;
}

void TConnectionWatchdog::BodyReceived(TEntry* Entry, uint64_t Bytes) {
  std::lock_guard<std::mutex> hold(FLock);
  Entry->BodyBytes += Bytes;
}

void TConnectionWatchdog::BodyDone(TEntry* Entry) {
  std::lock_guard<std::mutex> hold(FLock);
  if (Entry->Phase == TEntry::Body) Entry->Phase = TEntry::Busy;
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
    std::string lines = ShutDownOverdue(TClock::now());
    if (lines.empty()) continue;
    hold.unlock();
    lines.pop_back();
    FLog.Write(lines, kLogWarning);
    hold.lock();
  }
}

const char* TConnectionWatchdog::Overdue(const TEntry& Entry, TClock::time_point Now) const {
  switch (Entry.Phase) {
    case TEntry::Busy:
      return nullptr;
    case TEntry::Idle:
      return Now - Entry.Since > seconds(FConfig.KeepAliveTimeout) ? "" : nullptr;
    case TEntry::Fresh:
      return Now - Entry.Since > seconds(FConfig.HeaderTimeout) ? "" : nullptr;
    case TEntry::Receiving:
      return Now - Entry.Since > seconds(FConfig.HeaderTimeout) ? "HeaderTimeout" : nullptr;
    case TEntry::Body:
      break;
  }
  if (FConfig.RequestTimeout > 0 && Now - Entry.RequestStart > seconds(FConfig.RequestTimeout))
    return "RequestTimeout";
  auto counted = std::chrono::duration<double>(Now - Entry.BodyStart - kBodyGrace).count();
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
