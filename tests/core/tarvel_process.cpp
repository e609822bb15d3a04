#include "tests/core/tarvel_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/core/free_port.h"
#include "tests/support/build_paths.h"

namespace tarvel::testing {

TTarvelProcess::TTarvelProcess(const TTempFolder& Site, const std::string& ServerLines,
                               const std::string& Sections)
    : FSite(Site), FPort(FreePort()) {
  Site.Write("conf/httpd.conf", "[Server]\n" + ServerLines + "\nListen=127.0.0.1\nPort=" + std::to_string(FPort) +
                                    "\nErrorLog=logs/error.log\nAccessLog=logs/access.log\nLogLevel=7\n" + Sections);
  Site.Write("logs/.keep", "");
  std::string program = BuildDir() + "/bin/tarvel";
  std::string root = Site.Path();
  pid_t parent = getpid();
  FPid = fork();
  if (FPid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    // As a service manager starts it: the test runner may ignore SIGPIPE,
    // and an ignored signal would stay ignored in the server.
    signal(SIGPIPE, SIG_DFL);
    int out = open((root + "logs/console.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    execl(program.c_str(), program.c_str(), "--console", "--root", root.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 1000; ++i) {
    if (ErrorLog().find("Listening on") != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(FPid, SIGKILL);
  waitpid(FPid, nullptr, 0);
  throw std::runtime_error("tarvel did not start: " + ErrorLog() + Site.Read("logs/console.out"));
}

TTarvelProcess::~TTarvelProcess() {
  kill(FPid, SIGTERM);
  waitpid(FPid, nullptr, 0);
}

}  // namespace tarvel::testing
