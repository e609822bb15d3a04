/*
 * Keeps one record per peer, all under one mutex. Failed counts and sets the lockout, Locked only
 * reads it, and Succeeded drops the record with its count.
 */
#include "core/login_guard.h"

namespace tarvel {

namespace {
// Past this many addresses, records that no longer matter are dropped.
constexpr size_t kSweepAbove = 4096;
}  // namespace

TLoginGuard::TLoginGuard(int32_t MaxFailures, int32_t LockoutSeconds)
    : FMaxFailures(MaxFailures), FLockout(std::chrono::seconds(LockoutSeconds)) {}

bool TLoginGuard::Locked(const std::string& Peer) {
  if (FMaxFailures <= 0) return false;
  std::lock_guard<std::mutex> hold(FLock);
  auto it = FPeers.find(Peer);
  return it != FPeers.end() && it->second.LockedUntil > TClock::now();
}

bool TLoginGuard::Failed(const std::string& Peer) {
  if (FMaxFailures <= 0) return false;
  TClock::time_point now = TClock::now();
  std::lock_guard<std::mutex> hold(FLock);
  if (FPeers.size() > kSweepAbove) Sweep(now);
  TRecord& record = FPeers[Peer];
  // A pause longer than the lockout breaks the row, so this failure counts as the first.
  if (now - record.Last > FLockout) record.Failures = 0;
  record.Last = now;
  if (++record.Failures < FMaxFailures) return false;
  // Counting starts afresh: with a limit of 3, the third failure locks and three more are needed
  // to lock again.
  record.Failures = 0;
  record.LockedUntil = now + FLockout;
  return true;
}

void TLoginGuard::Succeeded(const std::string& Peer) {
  if (FMaxFailures <= 0) return;
  std::lock_guard<std::mutex> hold(FLock);
  FPeers.erase(Peer);
}

void TLoginGuard::Sweep(TClock::time_point Now) {
  std::erase_if(FPeers, [&](const auto& entry) {
    // Such a record has no lockout left and a count that Failed would reset anyway, so dropping it
    // changes no outcome.
    return entry.second.LockedUntil <= Now && Now - entry.second.Last > FLockout;
  });
}

}  // namespace tarvel
