// The single-instance guard: two guards in one process stand for two
// copies of the host (each takes the lock through its own open file, as two
// processes would).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/tray/instance_guard.h"
#include "tests/host/tray_support.h"

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;

// What one copy's guard did.
struct TCopy {
  // Identity is what this copy announces itself with, Window what it answers to others. The hooks
  // capture this, so a TCopy must stay where it was built. Window is captured by value because the
  // parameter is a reference that may end with the constructor call.
  explicit TCopy(const std::string& Folder, const std::string& Identity, const std::string& Window)
      : Guard(Folder, "TRV.TARVEL-test", Identity,
              {.Restore = [this] { ++Restored; },
               .MainWindow = [Window] { return Window; },
               .BringToForeground = [this](const std::string& W) { Foreground += W + ";"; },
               .Terminate = [this] { ++Terminated; }}) {}

  TInstanceGuard Guard;
  int Restored = 0;
  // Each call appends its window and a ";", so a repeated call would show up in the comparison.
  std::string Foreground;
  int Terminated = 0;
};

class host_tray_Instance : public ::testing::Test {
protected:
  void SetUp() override {
    TrayTestApp();
    // mkdtemp writes the final name into its argument, so this must be a writable array. A fresh
    // folder for each test keeps the lock and socket of one from reaching the next.
    char pattern[] = "/tmp/tarvel-instance-XXXXXX";
    Folder = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(Folder); }

  // A client that is not a copy of the host, talking to Copy's socket.
  std::unique_ptr<QLocalSocket> Connect(const TCopy& Copy) {
    // Client and guard share this thread, so running events here also lets the guard accept the
    // connection.
    auto client = std::make_unique<QLocalSocket>();
    client->connectToServer(QString::fromStdString(Copy.Guard.SocketPath()));
    EXPECT_TRUE(RunEventsUntil([&] { return client->state() == QLocalSocket::ConnectedState; }));
    return client;
  }
  // Stops waiting when a whole line is in or the peer has hung up. With no line to read, the
  // result is empty.
  static std::string ReadLine(QLocalSocket& Client) {
    RunEventsUntil([&] { return Client.canReadLine() || Client.state() != QLocalSocket::ConnectedState; });
    return Client.readLine().toStdString();
  }

  std::string Folder;
};

// The screen number after the colon is cut, so ":0.1" gives ":0", while the dot in "org.xquartz:0"
// stands before the colon and stays. Slashes become underscores, and a name without a colon is
// kept whole.
TEST(host_tray_InstanceName, IsUniquePerUserAndDisplay) {
  struct {
    unsigned Uid;
    const char* Display;
    const char* Name;
  } cases[] = {
      {1000, ":0", "TRV.TARVEL-1000-:0"},
      {1000, ":0.1", "TRV.TARVEL-1000-:0"},  // another screen of the same display
      {1001, ":0", "TRV.TARVEL-1001-:0"},
      {1000, ":12", "TRV.TARVEL-1000-:12"},
      {1000, "localhost:10.0", "TRV.TARVEL-1000-localhost:10"},
      {1000, "/tmp/launch-x/org.xquartz:0", "TRV.TARVEL-1000-_tmp_launch-x_org.xquartz:0"},
      {1000, "wayland-0", "TRV.TARVEL-1000-wayland-0"},
  };
  for (const auto& c : cases) EXPECT_EQ(UniqueInstanceName(c.Uid, c.Display), c.Name) << c.Display;
}

TEST_F(host_tray_Instance, ASecondCopyIsAnsweredAndEnds) {
  TCopy first(Folder, "100", "4242");
  ASSERT_TRUE(first.Guard.Check());
  EXPECT_TRUE(first.Guard.FirstCopy() && first.Guard.Listening());
  TCopy second(Folder, "200", "0");
  EXPECT_FALSE(second.Guard.Check());
  EXPECT_FALSE(second.Guard.FirstCopy() || second.Guard.Listening());
  // The first copy answers from this same thread, so the second gets its reply while events run
  // here.
  ASSERT_TRUE(RunEventsUntil([&] { return second.Terminated > 0; }));
  EXPECT_EQ(first.Restored, 1);
  EXPECT_EQ(second.Foreground, "4242;") << "the running copy's main window comes to the front";
  EXPECT_EQ(first.Terminated + second.Restored, 0);
  EXPECT_EQ(first.Foreground, "");
}

TEST_F(host_tray_Instance, OtherMessagesAreIgnoredAndAnsweredWithZero) {
  TCopy first(Folder, "100", "4242");
  ASSERT_TRUE(first.Guard.Check());
  for (int wparam : {0, 3, -1, 1000}) EXPECT_EQ(first.Guard.InstanceMessage(wparam, "77", nullptr), 0) << wparam;
  EXPECT_EQ(first.Restored + first.Terminated, 0);
  // The return value is 0 here as well; what sets message 1 apart is that it restores the window,
  // even with no peer to answer.
  EXPECT_EQ(first.Guard.InstanceMessage(1, "77", nullptr), 0);
  EXPECT_EQ(first.Restored, 1);

  auto client = Connect(first);
  // Each of these lines breaks one rule: another message number, no known form, a missing field, a
  // number that does not parse, a foreign name, a surplus field.
  client->write("TRV.TARVEL 3 77\nhello\nTRV.TARVEL 1\nTRV.TARVEL x 77\nOTHER 1 77\nTRV.TARVEL 1 77 extra\n");
  client->write("TRV.TARVEL 1 77\n");
  EXPECT_EQ(ReadLine(*client), "TRV.TARVEL 2 4242\n") << "only the last line is an announcement";
  // One restore came from the direct call above and one from the socket. This count shows that the
  // bad lines did nothing, as ReadLine looks at the first reply alone.
  EXPECT_EQ(first.Restored, 2);
  EXPECT_EQ(first.Terminated, 0);
}

TEST_F(host_tray_Instance, AnOverlongLineDropsThePeerOnly) {
  TCopy first(Folder, "100", "4242");
  ASSERT_TRUE(first.Guard.Check());
  auto flooding = Connect(first);
  // No newline is sent, so the limit has to act on a line that is still unfinished.
  flooding->write(std::string(kMaxInstanceLine + 10, 'A').c_str());
  EXPECT_TRUE(RunEventsUntil([&] { return flooding->state() == QLocalSocket::UnconnectedState; }));
  auto client = Connect(first);
  client->write("TRV.TARVEL 1 77\n");
  EXPECT_EQ(ReadLine(*client), "TRV.TARVEL 2 4242\n");
}

TEST_F(host_tray_Instance, ASocketLeftByAKilledCopyIsReplaced) {
  std::string path;
  {
    // The probe only yields the path, which depends on folder and name and not on the identity.
    // Check is not called on it.
    TCopy probe(Folder, "1", "1");
    path = probe.Guard.SocketPath();
  }
  // What a killed copy leaves: a socket file that nobody listens on.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  // Zeroed first, and at most size - 1 bytes are copied, because string::copy adds no terminator
  // of its own.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  // bind creates the file, and closing the descriptor does not remove it.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(fs::exists(path));

  auto first = std::make_unique<TCopy>(Folder, "100", "4242");
  ASSERT_TRUE(first->Guard.Check());
  EXPECT_TRUE(first->Guard.Listening());
  auto client = Connect(*first);
  client->write("TRV.TARVEL 1 77\n");
  EXPECT_EQ(ReadLine(*client), "TRV.TARVEL 2 4242\n");

  first.reset();  // ends: the socket goes and the lock is free again
  EXPECT_FALSE(fs::exists(path));
  TCopy next(Folder, "300", "5");
  EXPECT_TRUE(next.Guard.Check());
}

TEST_F(host_tray_Instance, WithNoAnswerAnotherCopyGoesOnAlone) {
  TCopy first(Folder, "100", "4242");
  ASSERT_TRUE(first.Guard.Check());
  // The lock is still held, so the second copy knows that it is not the first, but it has no
  // socket to reach.
  fs::remove(first.Guard.SocketPath());  // the running copy cannot be reached
  TCopy second(Folder, "200", "0");
  EXPECT_FALSE(second.Guard.Check());
  // The condition stays false, so this runs for the full 300 ms and gives a wrong termination time
  // to happen.
  RunEventsUntil([] { return false; }, 300);
  EXPECT_EQ(second.Terminated, 0);
  EXPECT_EQ(first.Restored, 0);
}

}  // namespace
}  // namespace tarvel::testing
