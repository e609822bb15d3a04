// The tarvel program in tray mode on a real X server: Xvfb with trayer as
// the notification area, both started here on a display Xvfb chooses. The
// program is driven as a user would, with xdotool; screenshots of what it
// shows are left in tests/screenshots/ of the build folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/fake_core.h"

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

bool OnPath(const std::string& Program) {
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string folder; std::getline(path, folder, ':');)
    if (access((folder + "/" + Program).c_str(), X_OK) == 0) return true;
  return false;
}

// Starts Program with Args, output to Log; Environment lines NAME=VALUE are
// set, NAME= alone unsets.
pid_t Start(const std::vector<std::string>& Command, const std::string& Log,
            const std::vector<std::string>& Environment = {}, int KeepOpen = -1) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  int out = open(Log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  int none = open("/dev/null", O_RDONLY);
  dup2(none, 0);
  dup2(out, 1);
  dup2(out, 2);
  for (const std::string& line : Environment) {
    size_t equals = line.find('=');
    std::string name = line.substr(0, equals), value = line.substr(equals + 1);
    value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
  }
  if (KeepOpen >= 0) fcntl(KeepOpen, F_SETFD, 0);
  std::vector<char*> argv;
  for (const std::string& a : Command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// The exit code once Pid has ended, or -1 if it still runs after Limit.
int WaitExit(pid_t Pid, Clock::duration Limit) {
  auto deadline = Clock::now() + Limit;
  int status = 0;
  while (waitpid(Pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) return -1;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Asks Pid's process group to end, then forces it: Xvfb removes its lock
// file only when it may end by itself.
void Stop(pid_t& Pid) {
  if (Pid <= 0) return;
  kill(-Pid, SIGTERM);
  if (WaitExit(Pid, seconds(10)) == -1) {
    kill(-Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
  }
  Pid = -1;
}

// What a shell command prints on its standard output.
std::string Output(const std::string& Command) {
  std::string text;
  if (FILE* pipe = popen((Command + " 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

std::string ReadFile(const std::string& Name) {
  std::ifstream in(Name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct TWindow {
  std::string Id;
  int X = 0, Y = 0, Width = 0, Height = 0;
  int CentreX() const { return X + Width / 2; }
  int CentreY() const { return Y + Height / 2; }
};

// The visible windows whose property (--classname, --name) matches Pattern.
std::vector<TWindow> Windows(const std::string& Property, const std::string& Pattern) {
  std::vector<TWindow> found;
  std::istringstream ids(Output("xdotool search --onlyvisible " + Property + " '" + Pattern + "'"));
  for (std::string id; ids >> id;) {
    TWindow w{id};
    std::istringstream shell(Output("xdotool getwindowgeometry --shell " + id));
    for (std::string line; std::getline(shell, line);) {
      int value = line.find('=') != std::string::npos ? std::atoi(line.c_str() + line.find('=') + 1) : 0;
      if (line.rfind("X=", 0) == 0) w.X = value;
      if (line.rfind("Y=", 0) == 0) w.Y = value;
      if (line.rfind("WIDTH=", 0) == 0) w.Width = value;
      if (line.rfind("HEIGHT=", 0) == 0) w.Height = value;
    }
    if (w.Width > 0) found.push_back(w);
  }
  return found;
}

bool IsIcon(const TWindow& W) { return W.Width <= 64 && W.Height <= 64; }
bool IsSplash(const TWindow& W) { return W.Width == 400 && W.Height == 200; }
bool IsMenu(const TWindow& W) { return !IsIcon(W) && !IsSplash(W) && W.Height >= 100; }

class host_tray_Desktop : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* program : {"Xvfb", "trayer", "xdotool", "import"})
      if (!OnPath(program))
        GTEST_SKIP() << program << " is not installed; the tray test needs Xvfb, trayer, xdotool and imagemagick";
    char pattern[] = "/tmp/tarvel-desktop-XXXXXX";
    Root = std::string(mkdtemp(pattern)) + "/";
    fs::create_directories(Root + "bin");
    fs::create_directories(Root + "lib/tarvel");
    fs::create_directories(Root + "run");
    chmod((Root + "run").c_str(), 0700);
    fs::copy_file(BuildDir() + "/bin/tarvel", Root + "bin/tarvel");
    fs::create_symlink(FakeCoreFolder("complete") + "TarvelCore.so", Root + "lib/tarvel/TarvelCore.so");
    Shots = BuildDir() + "/tests/screenshots/";
    fs::create_directories(Shots);
    StartDisplay();
  }
  void TearDown() override {
    if (HasFailure() && !Root.empty()) std::cerr << "tarvel said:\n" << ReadFile(Root + "tarvel.log");
    for (pid_t* pid : {&Second, &First, &Tray, &Server}) Stop(*pid);
    if (!Root.empty()) fs::remove_all(Root);
  }

  void StartDisplay() {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    fcntl(ready[1], F_SETFD, FD_CLOEXEC);
    Server = Start({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "640x480x24", "-nolisten", "tcp"},
                   Root + "xvfb.log", {}, ready[1]);
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c;
    while (poll(&wait, 1, 30000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }

  // The panel's program has once (in a whole test run) shown nothing for a
  // minute, before the server is involved: it gets a second start then,
  // and a failure shows what it said.
  void StartTray() {
    auto shown = [] { return !Windows("--name", "^panel$").empty(); };
    for (int start = 0; start < 2; ++start) {
      Tray = Start({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120",
                    "--height", "40", "--SetDockType", "false", "--transparent", "false"},
                   Root + "trayer.log");
      if (Until(shown, seconds(30))) return;
      Stop(Tray);
    }
    FAIL() << "trayer shows no panel; it said:\n" << ReadFile(Root + "trayer.log");
  }

  pid_t LaunchTarvel() {
    return Start({Root + "bin/tarvel"}, Root + "tarvel.log",
                 {"QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + Root + "run", "WAYLAND_DISPLAY=",
                  // No desktop bus: the icon goes to trayer through the X11 tray protocol.
                  "DBUS_SESSION_BUS_ADDRESS=",
                  "LSAN_OPTIONS=suppressions=" + SourceDir() + "/tests/host/tray_lsan.supp"});
  }

  static bool Until(const std::function<bool()>& Done, Clock::duration Limit = seconds(60)) {
    auto deadline = Clock::now() + Limit;
    while (!Done()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return true;
  }
  std::vector<TWindow> TarvelWindows() const { return Windows("--classname", "^tarvel$"); }
  bool Find(bool (*Kind)(const TWindow&), TWindow* Found = nullptr) const {
    for (const TWindow& w : TarvelWindows())
      if (Kind(w)) {
        if (Found) *Found = w;
        return true;
      }
    return false;
  }
  size_t Sockets() const {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(Root + "run")) count += entry.is_socket();
    return count;
  }
  size_t Count(bool (*Kind)(const TWindow&)) const {
    std::vector<TWindow> all = TarvelWindows();
    return std::count_if(all.begin(), all.end(), Kind);
  }
  // Taken a moment after the window is found, so that it is painted.
  void Screenshot(const std::string& Name) {
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_EQ(std::system(("import -window root '" + Shots + Name + "'").c_str()), 0) << Name;
  }
  static void Xdotool(const std::string& Arguments) { std::system(("xdotool " + Arguments).c_str()); }
  void OpenMenu(const TWindow& Icon) {
    Xdotool("mousemove " + std::to_string(Icon.CentreX()) + " " + std::to_string(Icon.CentreY()) + " click 3");
    ASSERT_TRUE(Until([&] { return Find(IsMenu); })) << "no menu";
  }
  std::string LogAfter(const std::string& Expected) {
    Until([&] { return Log.Calls() == Expected; }, seconds(20));
    return Log.Calls();
  }

  TFakeCoreLog Log;
  std::string Root, Shots;
  pid_t Server = -1, Tray = -1, First = -1, Second = -1;
};

TEST_F(host_tray_Desktop, WithoutATrayTheConsoleModeRuns) {
  First = LaunchTarvel();
  ASSERT_TRUE(Until([&] { return ReadFile(Root + "tarvel.log").find("press Ctrl+C") != std::string::npos; }))
      << ReadFile(Root + "tarvel.log");
  EXPECT_NE(ReadFile(Root + "tarvel.log").find("no system tray on this display; running in console mode"),
            std::string::npos);
  EXPECT_TRUE(TarvelWindows().empty()) << "no splash, no icon";
  kill(First, SIGTERM);
  EXPECT_EQ(WaitExit(First, seconds(60)), 0);
  First = -1;
  EXPECT_EQ(Log.Calls(), "load TarvelCore\nInitTarvel 512\nStartTarvel\nStopTarvel\nDoneTarvel\nunload TarvelCore\n");
}

TEST_F(host_tray_Desktop, SplashTrayIconSecondCopyAboutBoxAndExit) {
  ASSERT_NO_FATAL_FAILURE(StartTray());
  auto started = Clock::now();
  First = LaunchTarvel();
  ASSERT_TRUE(Until([&] { return Find(IsSplash); })) << "no splash";
  Screenshot("tray_splash.png");
  TWindow icon;
  ASSERT_TRUE(Until([&] { return Find(IsIcon, &icon); })) << "no tray icon";
  EXPECT_GE(Clock::now() - started, milliseconds(2900)) << "the splash stays about three seconds";
  EXPECT_TRUE(Until([&] { return !Find(IsSplash); }));
  const std::string running = "load TarvelCore\nInitTarvel 512\nStartTarvel\n";
  EXPECT_EQ(LogAfter(running), running);
  EXPECT_EQ(Sockets(), 1u) << "the running copy listens";

  // A second copy ends by itself, without the core and without an icon.
  auto second = Clock::now();
  Second = LaunchTarvel();
  size_t icons = 0;
  int code = -1;
  while (Clock::now() - second < seconds(30) && (code = WaitExit(Second, milliseconds(0))) == -1)
    icons = std::max(icons, Count(IsIcon));
  if (code != -1) Second = -1;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(icons, 1u) << "only the running copy has an icon";
  EXPECT_LT(Clock::now() - second, seconds(10)) << "three seconds of splash, then the reply ends it";
  EXPECT_EQ(Log.Calls(), running) << "the second copy loaded no core";
  EXPECT_EQ(WaitExit(First, milliseconds(0)), -1) << "the running copy runs on";

  OpenMenu(icon);
  Screenshot("tray_menu.png");
  Xdotool("key Escape");
  ASSERT_TRUE(Until([&] { return !Find(IsMenu); }));

  // A double click runs the default item: the about box.
  Xdotool("mousemove " + std::to_string(icon.CentreX()) + " " + std::to_string(icon.CentreY()) +
          " click --repeat 2 --delay 120 1");
  ASSERT_TRUE(Until([] { return !Windows("--name", "^About Tarvel$").empty(); })) << "no about box";
  Screenshot("tray_about.png");
  Xdotool("key Return");
  ASSERT_TRUE(Until([] { return Windows("--name", "^About Tarvel$").empty(); })) << "OK did not close the box";

  // The icon comes back when the notification area starts anew.
  Stop(Tray);
  ASSERT_TRUE(Until([&] { return !Find(IsIcon); }));
  ASSERT_NO_FATAL_FAILURE(StartTray());
  ASSERT_TRUE(Until([&] { return Find(IsIcon, &icon); })) << "the icon did not come back";

  // Exit from the menu, by its accelerator key.
  OpenMenu(icon);
  Xdotool("key x");
  code = WaitExit(First, seconds(60));
  EXPECT_EQ(code, 0);
  if (code != -1) First = -1;
  const std::string all = running + "StopTarvel\nDoneTarvel\nunload TarvelCore\n";
  EXPECT_EQ(LogAfter(all), all);
  EXPECT_EQ(Sockets(), 0u) << "the socket goes with the program";
}

// SIGTERM and SIGINT end the tray program the way Exit does: the server is
// stopped and the core released, in that order.
TEST_F(host_tray_Desktop, StopSignalsEndTheProgramAsExitDoes) {
  ASSERT_NO_FATAL_FAILURE(StartTray());
  for (int signal : {SIGTERM, SIGINT}) {
    std::remove(Log.File().c_str());
    First = LaunchTarvel();
    ASSERT_TRUE(Until([&] { return Find(IsIcon); })) << "no tray icon";
    const std::string running = "load TarvelCore\nInitTarvel 512\nStartTarvel\n";
    ASSERT_EQ(LogAfter(running), running);
    kill(First, signal);
    int code = WaitExit(First, seconds(30));
    EXPECT_EQ(code, 0) << strsignal(signal);
    if (code != -1) First = -1;
    const std::string all = running + "StopTarvel\nDoneTarvel\nunload TarvelCore\n";
    EXPECT_EQ(LogAfter(all), all) << strsignal(signal);
  }
}

}  // namespace
}  // namespace tarvel::testing

