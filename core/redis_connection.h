// One connection to a Redis server through hiredis, for the session store.
// Commands are sent in batches: a batch goes out in one write and its
// replies come back in order, so a batch costs one round trip. Every wait
// is bounded by the timeout. A connection is used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/exception.h"

struct redisContext;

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

struct TRedisReply {
  enum TKind { Nil, Status, Error, Integer, String, Array };
  TKind Kind = Nil;
  std::string Text;  // Status, Error and String
  long long Number = 0;
  std::vector<TRedisReply> Elements;  // Array
};

using TRedisCommand = std::vector<std::string>;

class TRedisConnection {
public:
  // Connects and authenticates; raises ERedisError.
  explicit TRedisConnection(const TRedisSettings& Settings);
  ~TRedisConnection();
  TRedisConnection(const TRedisConnection&) = delete;
  TRedisConnection& operator=(const TRedisConnection&) = delete;

  // The replies to Commands, in order; error replies come back as replies.
  // Raises ERedisError when the connection fails, and the connection is
  // useless afterwards.
  std::vector<TRedisReply> Exchange(const std::vector<TRedisCommand>& Commands);
  std::vector<TRedisReply> Exchange(const std::vector<const TRedisCommand*>& Commands);

private:
  [[noreturn]] void Fail(std::string_view Doing);

  redisContext* FContext = nullptr;  // owned
};

}  // namespace tarvel
