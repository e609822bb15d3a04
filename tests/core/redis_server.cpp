/*
 * Runs redis-server as a child process and talks to it through redis-cli. Start forks and executes
 * it, then asks with Cli until it answers PONG; Stop ends it and waits for its exit. FPid links
 * the two: above zero while there is a child to stop, -1 after Stop.
 */
#include "tests/core/redis_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/core/free_port.h"

namespace tarvel::testing {

TRedisServer::TRedisServer(std::string Password) : FPassword(std::move(Password)), FPort(FreePort()) { Start(); }

TRedisServer::~TRedisServer() { Stop(); }

void TRedisServer::Start() {
  std::vector<std::string> args{"redis-server", "--port", std::to_string(FPort), "--bind", "127.0.0.1",
                                "--unixsocket", Socket(), "--save", "", "--appendonly", "no",
                                "--dir", FFolder.Path(), "--logfile", FFolder.Path() + "redis.log"};
  if (!FPassword.empty()) args.insert(args.end(), {"--requirepass", FPassword});
  pid_t parent = getpid();
  FPid = fork();
  if (FPid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl, its death would send no signal any more, so the child
    // checks that it still has the same parent.
    if (getppid() != parent) _exit(1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("redis-server", argv.data());
    _exit(127);
  }
  for (int i = 0; i < 500; ++i) {
    if (Cli("PING").find("PONG") != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("redis-server did not answer: " + FFolder.Read("redis.log"));
}

void TRedisServer::Stop() {
  // Lets the destructor follow an earlier Stop. Without this, kill(-1) would signal every process
  // it may.
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  // Once this returns the server has exited, and Start can use its port again.
  waitpid(FPid, nullptr, 0);
  FPid = -1;
}

std::string TRedisServer::Cli(const std::string& Command) const {
  std::string line = "redis-cli --no-auth-warning -s " + Socket() +
                     (FPassword.empty() ? "" : " -a " + FPassword) + " " + Command + " 2>&1";
  std::string output;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    pclose(pipe);
  }
  return output;
}

}  // namespace tarvel::testing
