// A redis-server of the test's own: started by the constructor on a free
// loopback port and a Unix socket in a temporary folder, with nothing
// saved to disk, and stopped by the destructor. It also stops when the
// test process dies. Stop and Start let a test take it away mid-run.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/core/core_server.h"

namespace tarvel::testing {

class TRedisServer {
public:
  // Password: given to requirepass when not empty.
  explicit TRedisServer(std::string Password = "");
  ~TRedisServer();
  TRedisServer(const TRedisServer&) = delete;
  TRedisServer& operator=(const TRedisServer&) = delete;

  // Starts on the same port and socket; raises std::runtime_error when it
  // does not answer.
  void Start();
  void Stop();

  int Port() const { return FPort; }
  std::string Socket() const { return FFolder.Path() + "redis.sock"; }
  // Runs one redis-cli command and returns its output.
  std::string Cli(const std::string& Command) const;

private:
  TTempFolder FFolder;
  std::string FPassword;
  int FPort;
  pid_t FPid = -1;
};

}  // namespace tarvel::testing
