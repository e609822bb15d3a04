// Failed logins counted per client address: after MaxFailures failures in a
// row (none more than LockoutSeconds apart), the address's credentials are
// not checked for LockoutSeconds. MaxFailures 0 turns the guard off.
// Called from every connection thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarvel {

class TLoginGuard {
public:
  using TClock = std::chrono::steady_clock;

  TLoginGuard(int32_t MaxFailures, int32_t LockoutSeconds);

  bool Locked(const std::string& Peer);
  // Counts a failure; true when it locks Peer out.
  bool Failed(const std::string& Peer);
  void Succeeded(const std::string& Peer);

private:
  struct TRecord {
    int32_t Failures = 0;
    TClock::time_point Last;         // the last failure
    TClock::time_point LockedUntil;
  };
  void Sweep(TClock::time_point Now);

  const int32_t FMaxFailures;
  const TClock::duration FLockout;
  std::mutex FLock;  // guards FPeers
  std::unordered_map<std::string, TRecord> FPeers;
};

}  // namespace tarvel
