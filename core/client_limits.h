// MaxConnectionsPerIP, kept by the engine rather than the HTTP library so
// that a reverse proxy can be treated as what it is: its own connections
// carry many clients and are not limited, and the clients it forwards
// are limited instead by the requests they have in progress at once (each
// stands for a connection of theirs at the proxy).
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "core/address_list.h"

namespace tarvel {

class TClientLimits {
public:
  // PerAddress 0: no limit. Keeps a reference to TrustedProxies.
  TClientLimits(int PerAddress, const TAddressList& TrustedProxies)
      : FPerAddress(PerAddress), FTrustedProxies(TrustedProxies) {}

  // A connection from Peer opened; false when it is one too many (it is
  // still counted until ConnectionClosed).
  bool ConnectionOpened(const std::string& Peer);
  void ConnectionClosed(const std::string& Peer);
  // A request forwarded for Client starts; false when Client already has
  // PerAddress requests in progress (nothing is counted then).
  bool ForwardedRequestStarted(const std::string& Client);
  void ForwardedRequestEnded(const std::string& Client);

private:
  // Adds one to Counts[Key] if it stays within the limit (or always, with Force).
  bool Add(std::unordered_map<std::string, int>& Counts, const std::string& Key, bool Force);
  void Remove(std::unordered_map<std::string, int>& Counts, const std::string& Key);

  const int FPerAddress;
  const TAddressList& FTrustedProxies;
  std::mutex FLock;  // guards FConnections and FForwarded
  std::unordered_map<std::string, int> FConnections;  // peer -> open connections
  std::unordered_map<std::string, int> FForwarded;    // forwarded client -> requests in progress
};

}  // namespace tarvel
