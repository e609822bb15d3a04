// Where a Redis server is and how to reach it: the address as written in
// the configuration, the settings of a connection, and the opening of its
// socket.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/exception.h"

namespace tarvel {

// The connection failed, timed out or was refused; the text never holds
// the password.
class ERedisError : public Exception {
public:
  using Exception::Exception;
};

struct TRedisEndpoint {
  std::string Host = "127.0.0.1";
  int32_t Port = 6379;
  std::string SocketPath;  // a Unix socket in place of Host and Port

  std::string Text() const;  // as it is written in the configuration
};

// "host:port", "host" (port 6379), "[v6address]:port" or "unix:/path";
// raises Exception naming what is wrong.
TRedisEndpoint ParseRedisEndpoint(std::string_view Text);

struct TRedisSettings {
  TRedisEndpoint Endpoint;
  std::chrono::milliseconds Timeout{1000};  // connecting, and each batch
  std::string Password;                     // empty: no AUTH. Never logged.
};

// A blocking socket connected to the server within the timeout, whose
// writes give up after the timeout and whose reads after RedisReadTick:
// the reader looks at the deadlines of what is in flight then. The
// caller closes it. Raises ERedisError.
int OpenRedisSocket(const TRedisSettings& Settings);
// A quarter of the timeout, from 10 to 100 ms: how late a batch may be
// failed after its deadline.
std::chrono::milliseconds RedisReadTick(const TRedisSettings& Settings);

}  // namespace tarvel
