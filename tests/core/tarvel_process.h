// The tarvel program from the build tree, run in console mode as a process
// of its own on a site folder, so one test can run several servers. It is
// stopped by the destructor, and also when the test process dies.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/core/core_server.h"

namespace tarvel::testing {

class TTarvelProcess {
public:
  // Writes Site's conf/httpd.conf: [Server] with ServerLines, Listen, a
  // free Port, both logs in logs/ and LogLevel 7, then Sections; starts
  // the server and waits until it listens (std::runtime_error if not).
  TTarvelProcess(const TTempFolder& Site, const std::string& ServerLines, const std::string& Sections);
  ~TTarvelProcess();
  TTarvelProcess(const TTarvelProcess&) = delete;
  TTarvelProcess& operator=(const TTarvelProcess&) = delete;

  int Port() const { return FPort; }
  std::string ErrorLog() const { return FSite.Read("logs/error.log"); }

private:
  const TTempFolder& FSite;
  int FPort;
  pid_t FPid = -1;
};

}  // namespace tarvel::testing
