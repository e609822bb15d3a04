/*
 * Turns an address into an endpoint and back, and opens a blocking socket to it. An empty
 * SocketPath means TCP: ParseRedisEndpoint leaves it so for a host, and Text and OpenRedisSocket
 * both choose by it. The timeouts set on the socket let a blocked send or receive return by
 * itself.
 */
#include "core/redis_endpoint.h"

#include <fcntl.h>
#include <hiredis.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace tarvel {

namespace {

// 1500 ms becomes 1 s and 500000 us; the remainder keeps the microseconds below a million, as a
// timeval needs.
timeval ToTimeval(std::chrono::milliseconds Span) {
  return {static_cast<time_t>(Span.count() / 1000), static_cast<suseconds_t>(Span.count() % 1000 * 1000)};
}

}  // namespace

std::string TRedisEndpoint::Text() const {
  if (!SocketPath.empty()) return "unix:" + SocketPath;
  // Brackets keep an IPv6 address's own colons apart from the port's: ::1 with port 6379 gives
  // [::1]:6379.
  bool v6 = Host.find(':') != std::string::npos;
  return (v6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Port);
}

TRedisEndpoint ParseRedisEndpoint(std::string_view Text) {
  TRedisEndpoint endpoint;
  if (Text.substr(0, 5) == "unix:") {
    endpoint.SocketPath = std::string(Text.substr(5));
    if (endpoint.SocketPath.empty() || endpoint.SocketPath[0] != '/')
      throw Exception("a socket is named by its absolute path, as in unix:/run/redis/redis.sock");
    return endpoint;
  }
  std::string_view host = Text, port;
  if (!Text.empty() && Text[0] == '[') {
    size_t close = Text.find(']');
    if (close == std::string_view::npos) throw Exception("an IPv6 address needs its closing \"]\"");
    host = Text.substr(1, close - 1);
    std::string_view rest = Text.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') throw Exception("a port follows \":\"");
    port = rest.empty() ? rest : rest.substr(1);
  } else if (size_t colon = Text.rfind(':'); colon != std::string_view::npos) {
    host = Text.substr(0, colon);
    port = Text.substr(colon + 1);
  }
  if (host.empty()) throw Exception("no host given");
  endpoint.Host = std::string(host);
  // "cache:" counts as "cache": both keep the default port.
  if (port.empty()) return endpoint;
  // The whole text must be used up, so "6379x" is refused, and a number too large for int32_t
  // comes back as an error.
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), endpoint.Port);
  if (error != std::errc() || end != port.data() + port.size() || endpoint.Port < 1 || endpoint.Port > 65535)
    throw Exception("the port is a number from 1 to 65535");
  return endpoint;
}

std::chrono::milliseconds RedisReadTick(const TRedisSettings& Settings) {
  // A timeout of 1000 ms gives 250, cut to 100; 200 gives 50; 20 gives 5, raised to 10.
  return std::clamp(Settings.Timeout / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(100));
}

// hiredis only connects (name lookup, the connect timeout, TCP_NODELAY);
// the socket is then taken from it, since its context may not be written
// and read by two threads at once.
int OpenRedisSocket(const TRedisSettings& Settings) {
  const TRedisEndpoint& at = Settings.Endpoint;
  timeval timeout = ToTimeval(Settings.Timeout);
  redisContext* context = at.SocketPath.empty() ? redisConnectWithTimeout(at.Host.c_str(), at.Port, timeout)
                                                : redisConnectUnixWithTimeout(at.SocketPath.c_str(), timeout);
  if (!context) throw ERedisError("out of memory for a connection");
  if (context->err) {
    // Copied before redisFree, since errstr lives inside the context.
    std::string why = std::string("connecting: ") + (*context->errstr ? context->errstr : "connection failed");
    redisFree(context);
    throw ERedisError(why);
  }
  // Frees the context but leaves the descriptor open, so a failure from here on must close it.
  int socket = redisFreeKeepFd(context);
  timeval tick = ToTimeval(RedisReadTick(Settings));
  // The send and receive timeouts only matter while calls block, hence O_NONBLOCK is cleared.
  if (fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) & ~O_NONBLOCK) != 0 ||
      setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0 ||
      setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick) != 0) {
    close(socket);
    throw ERedisError("connecting: the socket refused its settings");
  }
  return socket;
}

}  // namespace tarvel
