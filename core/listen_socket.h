// The listening socket, opened by the engine itself so that a port that
// cannot be bound is found when the engine is initialised or started, and
// closed on stop so that new clients are refused at once.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tarvel {

class TListenSocket {
public:
  TListenSocket() = default;
  ~TListenSocket() { Close(); }
  TListenSocket(const TListenSocket&) = delete;
  TListenSocket& operator=(const TListenSocket&) = delete;

  // Binds Address (a numeric IPv4 or IPv6 address, or a host name) and
  // Port (0 lets the system choose) and listens. Raises Exception
  // "Cannot listen on <address>:<port>: <reason>".
  void Open(const std::string& Address, int32_t Port);
  void Close();
  bool IsOpen() const { return FFd >= 0; }
  int Fd() const { return FFd; }
  void Swap(TListenSocket& Other) { std::swap(FFd, Other.FFd); }
  // The port actually bound (the chosen one when Port was 0).
  int32_t BoundPort() const;

private:
  int FFd = -1;
};

// "host:port", with brackets around an IPv6 address.
std::string EndpointText(const std::string& Address, int32_t Port);

}  // namespace tarvel
