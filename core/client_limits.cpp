/*
 * Counts open connections per peer and running requests per forwarded client, in two maps under
 * one lock. A limit of 0 turns the counting off and permits everything; trusted proxies skip the
 * connection count both on opening and on closing.
 */
#include "core/client_limits.h"

namespace tarvel {

bool TClientLimits::ConnectionOpened(const std::string& Peer) {
  if (FPerAddress == 0 || FTrustedProxies.Allows(Peer)) return true;
  return Add(FConnections, Peer, true);
}

void TClientLimits::ConnectionClosed(const std::string& Peer) {
  if (FPerAddress == 0 || FTrustedProxies.Allows(Peer)) return;
  Remove(FConnections, Peer);
}

bool TClientLimits::ForwardedRequestStarted(const std::string& Client) {
  return FPerAddress == 0 || Add(FForwarded, Client, false);
}

// Only for a request that ForwardedRequestStarted accepted: a refused one was not counted, so
// ending it would take off another's.
void TClientLimits::ForwardedRequestEnded(const std::string& Client) {
  if (FPerAddress != 0) Remove(FForwarded, Client);
}

bool TClientLimits::Add(std::unordered_map<std::string, int>& Counts, const std::string& Key, bool Force) {
  std::lock_guard<std::mutex> hold(FLock);
  int& count = Counts[Key];
  bool within = count < FPerAddress;
  // With a limit of 2, a forced third connection makes the count 3 and returns false; its close
  // then takes off its own share.
  if (within || Force) ++count;
  return within;
}

void TClientLimits::Remove(std::unordered_map<std::string, int>& Counts, const std::string& Key) {
  std::lock_guard<std::mutex> hold(FLock);
  auto it = Counts.find(Key);
  if (it != Counts.end() && --it->second <= 0) Counts.erase(it);
}

}  // namespace tarvel
