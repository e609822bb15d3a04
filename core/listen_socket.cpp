/*
 * Resolves an address, listens on the first result that can be bound, and reports the port
 * obtained. Open closes the previous socket before it tries, so a failed Open leaves the object
 * closed. An FFd of -1 stands for closed throughout.
 */
#include "core/listen_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rtl/exception.h"

namespace tarvel {

namespace {

// Returns -1 when no candidate works; Reason then holds the error of the last one tried.
int BindFirst(const addrinfo* List, std::string& Reason) {
  for (const addrinfo* a = List; a; a = a->ai_next) {
    // Non-blocking: several event loops wait on the socket, and all but
    // the one that takes a new client must find accept() empty, not sleep in it.
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      Reason = std::strerror(errno);
      continue;
    }
    int on = 1;
    // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0) return fd;
    // Read before close, which may change errno.
    Reason = std::strerror(errno);
    close(fd);
  }
  return -1;
}

}  // namespace

std::string EndpointText(const std::string& Address, int32_t Port) {
  // A colon marks an IPv6 address: "::1" with port 80 gives "[::1]:80".
  bool v6 = Address.find(':') != std::string::npos;
  return (v6 ? "[" + Address + "]" : Address) + ":" + std::to_string(Port);
}

void TListenSocket::Open(const std::string& Address, int32_t Port) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  std::string port = std::to_string(Port), reason;
  // An empty address is passed as null, which together with AI_PASSIVE means all local addresses.
  int status = getaddrinfo(Address.empty() ? nullptr : Address.c_str(), port.c_str(), &hints, &list);
  if (status != 0) {
    reason = gai_strerror(status);
  } else {
    FFd = BindFirst(list, reason);
    freeaddrinfo(list);
  }
  if (FFd < 0) throw Exception("Cannot listen on " + EndpointText(Address, Port) + ": " + reason);
}

void TListenSocket::Close() {
  if (FFd >= 0) close(FFd);
  FFd = -1;
}

int32_t TListenSocket::BoundPort() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (FFd < 0 || getsockname(FFd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

}  // namespace tarvel
