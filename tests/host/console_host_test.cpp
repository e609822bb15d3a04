// The tarvel program itself, run as a process in a layout like an
// installation: bin/tarvel and lib/tarvel/ with a core library beside it.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/free_port.h"
#include "tests/host/fake_core.h"

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;

// A file that does not exist gives an empty text, so Said can poll for standard error before the
// child has created it.
std::string ReadFile(const std::string& Name) {
  std::ifstream in(Name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets its own installation under a fresh temporary folder. Launch forks the program,
// Wait or Said watches it by polling, and TearDown clears up whatever still runs. Pid is positive
// only while there is a child that has not been reaped.
class host_Console : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvel-host-XXXXXX";
    Root = std::string(mkdtemp(pattern)) + "/";
    fs::create_directories(Root + "bin");
    fs::create_directories(Root + "lib/tarvel");
    fs::copy_file(BuildDir() + "/bin/tarvel", Root + "bin/tarvel");
  }
  void TearDown() override {
    // Wait sets Pid to -1 once it has reaped the child, so this reaches only a program that a
    // failed or timed-out test left running, and never a process id the system has since given
    // away.
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    fs::remove_all(Root);
  }

  // create_symlink throws when the link exists already, so a test that changes cores must remove
  // the old link first.
  void UseCore(const std::string& Library) { fs::create_symlink(Library, Root + "lib/tarvel/TarvelCore.so"); }

  // Starts bin/tarvel with Args, its output going to files.
  void Launch(const std::vector<std::string>& Args) {
    // The old output must go before the fork. Otherwise Said could read the previous run's text
    // before the new child has truncated the file, and report a message too early.
    fs::remove(Root + "stdout");
    fs::remove(Root + "stderr");
    Pid = fork();
    if (Pid == 0) {
      int out = open((Root + "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open((Root + "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      // Without a display, a run that does not pass --console cannot end up in tray mode on the
      // machine that runs the tests.
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      std::vector<char*> argv;
      std::string program = Root + "bin/tarvel";
      argv.push_back(program.data());
      for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
      // from the test process, and Wait then returns 127.
      _exit(127);
    }
  }
  // The exit code, or -1 if the program is still running after Seconds.
  int Wait(int Seconds = 20) {
    // Fifty polls of 20 ms make one second, so the default of 20 seconds is 1000 polls.
    for (int i = 0; i < Seconds * 50; ++i) {
      int status = 0;
      if (waitpid(Pid, &status, WNOHANG) == Pid) {
        Pid = -1;
        // A program ended by a signal gives 128 plus its number, as a shell does: SIGKILL, 9,
        // becomes 137, which no test can mistake for a clean 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Pid keeps its value here, so TearDown still kills the program.
    return -1;
  }
  // Waits until the program's standard error holds Text.
  bool Said(const std::string& Text) {
    // 500 polls of 20 ms give up after about ten seconds.
    for (int i = 0; i < 500; ++i) {
      if (ReadFile(Root + "stderr").find(Text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  int Run(const std::vector<std::string>& Args) {
    Launch(Args);
    return Wait();
  }

  // Built with the fixture, before any Launch: its constructor sets FAKE_CORE_LOG, which the
  // forked program inherits and the fake core writes to.
  TFakeCoreLog Log;
  std::string Root;
  pid_t Pid = -1;
};

TEST_F(host_Console, RunsTheCoreUntilASignalThenStopsItInOrder) {
  UseCore(FakeCoreFolder("complete") + "TarvelCore.so");
  for (int signal : {SIGTERM, SIGINT}) {
    // The fake core appends to its log, so without this the SIGINT round would also see the calls
    // of the SIGTERM round.
    std::remove(Log.File().c_str());
    Launch({"--console"});
    // The signal is sent only after this message, when the core has been started; an earlier one
    // could end the program before the full sequence of calls.
    ASSERT_TRUE(Said("press Ctrl+C to stop"));
    kill(Pid, signal);
    EXPECT_EQ(Wait(), 0);
    EXPECT_EQ(Log.Calls(), "load TarvelCore\nInitTarvel 512\nStartTarvel\nStopTarvel\nDoneTarvel\nunload TarvelCore\n");
  }
}

// A stand-in for systemd's notification socket.
class TNotifySocket {
public:
  // The socket is bound in the constructor, so it must be created before Launch for the program to
  // find the address.
  explicit TNotifySocket(const std::string& Path) : FFd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Path.c_str());
    bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Next gives up after ten seconds and returns "(nothing)", so a missing message fails the
    // comparison instead of hanging the test.
    timeval wait{10, 0};
    setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  ~TNotifySocket() { close(FFd); }
  // A datagram socket keeps message boundaries: each call returns one whole message, in the order
  // sent.
  std::string Next() {
    char text[512];
    ssize_t n = recv(FFd, text, sizeof text, 0);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : "(nothing)";
  }

private:
  int FFd;
};

TEST_F(host_Console, TellsTheServiceManagerWhenItIsReadyAndWhenItStops) {
  UseCore(FakeCoreFolder("complete") + "TarvelCore.so");
  TNotifySocket manager(Root + "notify");
  // The child takes its copy of the environment at the fork, so the variable can be unset again
  // right after Launch.
  setenv("NOTIFY_SOCKET", (Root + "notify").c_str(), 1);
  Launch({"--console"});
  unsetenv("NOTIFY_SOCKET");
  EXPECT_EQ(manager.Next(), "READY=1\nSTATUS=Serving");
  // The log is read after READY has arrived, so finding StartTarvel there shows that the core was
  // started first.
  EXPECT_NE(Log.Calls().find("StartTarvel"), std::string::npos) << "ready only once the core serves";
  kill(Pid, SIGTERM);
  EXPECT_EQ(manager.Next(), "STOPPING=1\nSTATUS=Stopping");
  EXPECT_EQ(Wait(), 0);
}

TEST_F(host_Console, ACoreErrorIsReportedAndNothingFurtherIsCalled) {
  EXPECT_EQ(Run({"--console"}), 1) << "no library at all";
  std::string said = ReadFile(Root + "stderr");
  EXPECT_NE(said.find("TARVEL Core Engine Error\nServer not started\n"), std::string::npos) << said;
  EXPECT_EQ(Log.Calls(), "");

  UseCore(FakeCoreFolder("complete") + "TarvelCore.so");
  // The setting lasts until the next TFakeCoreLog is built, whose constructor unsets it.
  setenv("FAKE_CORE_INIT", "false", 1);
  EXPECT_EQ(Run({}), 1);
  EXPECT_NE(ReadFile(Root + "stderr").find("TARVEL Core Engine Error\nServer not started\n"), std::string::npos);
  EXPECT_EQ(Log.Calls(), "load TarvelCore\nInitTarvel 512\nunload TarvelCore\n");

  fs::remove(Root + "lib/tarvel/TarvelCore.so");
  UseCore(FakeCoreFolder("broken") + "TarvelCore.so");
  EXPECT_EQ(Run({"--console"}), 1);
  EXPECT_NE(ReadFile(Root + "stderr").find("DoneTarvel"), std::string::npos) << "the reason is given too";
}

TEST_F(host_Console, OptionsAreCheckedBeforeAnythingIsLoaded) {
  EXPECT_EQ(Run({"--version"}), 0);
  // rfind with position 0 tests only the start of the text, so this means "begins with".
  EXPECT_EQ(ReadFile(Root + "stdout").rfind("Tarvel ", 0), 0u);
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(ReadFile(Root + "stdout").find("--root DIR"), std::string::npos);
  EXPECT_EQ(Run({"--bogus"}), 2);
  EXPECT_NE(ReadFile(Root + "stderr").find("unknown option --bogus"), std::string::npos);
  EXPECT_EQ(Run({"--root"}), 2);
  EXPECT_EQ(Run({"--root", Root + "missing"}), 2);
  EXPECT_NE(ReadFile(Root + "stderr").find("not a folder"), std::string::npos);
  EXPECT_EQ(Log.Calls(), "");
}

TEST_F(host_Console, TestConfigReportsProblemsWithoutStartingAnything) {
  UseCore(FakeCoreFolder("complete") + "TarvelCore.so");
  std::string site = Root + "site/";
  fs::create_directories(site + "conf");
  fs::create_directories(site + "htdocs");
  // The port and the missing trvs library are the two errors. The [Shop] section accounts for the
  // warning, which stays when the second file below drops both errors.
  std::ofstream(site + "conf/httpd.conf") << "[Server]\nPort=x\n[Extensions]\n.trvs=trvs\n[Shop]\nOpen=1\n";
  EXPECT_EQ(Run({"--test-config", "--root", site}), 1);
  std::string said = ReadFile(Root + "stdout");
  EXPECT_NE(said.find("conf/httpd.conf: error: [Server] Port=x: not a whole number\n"), std::string::npos) << said;
  EXPECT_NE(said.find("error: [Extensions] .trvs=trvs: no library " + Root + "bin/../lib/tarvel/trvs.so"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("2 error(s), 1 warning(s)"), std::string::npos) << said;

  std::ofstream(site + "conf/httpd.conf") << "[Server]\nPort=8080\n[Shop]\nOpen=1\n";
  EXPECT_EQ(Run({"--root", site, "--test-config"}), 0);
  EXPECT_NE(ReadFile(Root + "stdout").find("0 error(s), 1 warning(s); configuration OK"), std::string::npos);
  EXPECT_EQ(Log.Calls(), "") << "the core is never loaded";
}

// libcurl prints the body to standard output unless given a callback, and takes any count other
// than the full size as a failed transfer.
size_t Discard(char*, size_t Size, size_t Count, void*) { return Size * Count; }

// Returns 0 when the transfer itself fails. A 404 is still a completed transfer, so its code is
// returned.
long GetStatus(int Port, const std::string& Path) {
  CURL* curl = curl_easy_init();
  std::string url = "http://127.0.0.1:" + std::to_string(Port) + Path;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return status;
}

TEST_F(host_Console, ServesASiteEndToEndWithTheRealCore) {
  UseCore(BuildDir() + "/lib/tarvel/TarvelCore.so");
  std::string site = Root + "site/";
  fs::create_directories(site + "conf");
  fs::create_directories(site + "htdocs");
  int port = FreePort();
  std::ofstream(site + "conf/httpd.conf") << "[Server]\nPort=" << port << "\nErrorLog=-\nAccessLog=\n";
  std::ofstream(site + "htdocs/index.html") << "hello";
  Launch({"--console", "--root", site});
  // Requests may start only once the port is open; before that GetStatus would return 0.
  ASSERT_TRUE(Said("Listening on http://127.0.0.1:" + std::to_string(port) + "/"));
  EXPECT_EQ(GetStatus(port, "/"), 200);
  EXPECT_EQ(GetStatus(port, "/missing"), 404);
  kill(Pid, SIGTERM);
  EXPECT_EQ(Wait(), 0);
  EXPECT_TRUE(Said("Server stopped"));
}

}  // namespace
}  // namespace tarvel::testing
