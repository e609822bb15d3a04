// The four exports in the order the host calls them, and the ways
// initialising or starting can fail.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "tests/support/gate.h"
#include "tests/core/site_fixture.h"

namespace tarvel::testing {
namespace {

// A socket that holds a loopback port for as long as it lives.
class TPortBlocker {
public:
  // Listening, and not just binding, also means that a connection to the port succeeds while the
  // blocker lives.
  explicit TPortBlocker(int Port) : FFd(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(FFd, 1);
  }
  ~TPortBlocker() { close(FFd); }

private:
  int FFd;
};

bool Refused(int Port) {
  int fd = ConnectLoopback(Port);
  if (fd >= 0) close(fd);
  return fd < 0;
}

// Polls until the port refuses connections; false if it never does.
bool BecomesRefused(int Port) {
  // Stop runs on another thread in the test that uses this, so the port may close a little later:
  // 100 tries 20 ms apart give it about two seconds.
  for (int i = 0; i < 100; ++i) {
    if (Refused(Port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

using core_Lifecycle = SiteFixture;

// Takes one server through two full rounds of serving and stopping. The second Start must bind the
// same port again, and Done comes only after the last Stop.
TEST_F(core_Lifecycle, StopStartStopDone) {
  Serve();
  EXPECT_EQ(Client().Get("/page.html").Status, 200);
  Server->Stop();
  EXPECT_TRUE(Refused(Server->Port()));
  Server->Stop();  // the host also stops a stopped server
  Server->Start();
  EXPECT_EQ(Client().Get("/page.html").Status, 200);
  Server->Stop();
  EXPECT_TRUE(Refused(Server->Port()));
  Server->Done();
  EXPECT_NE(Server->ErrorLog().find("Server stopped"), std::string::npos);
}

TEST_F(core_Lifecycle, DoneUnloadsTheExtensionsSoTheirModulesAreDestroyed) {
  Serve();
  EXPECT_EQ(Client().Get("/probe/echo").Status, 200);
  // The file must be absent while the server still runs; otherwise its presence after Done would
  // not show that Done caused the destruction.
  EXPECT_FALSE(Site.Exists("probe-destroyed"));
  Server->Done();
  EXPECT_EQ(Site.Read("probe-destroyed"), "CoreProbeModule\n");
}

// Sets up two connections before stopping: one idle after a finished request, one with a request
// held inside the server by the gate. Stop must drop the first at once but wait for the second.
TEST_F(core_Lifecycle, StopLetsRunningRequestsFinishAndRefusesNewClientsAtOnce) {
  Serve();
  int idle = ConnectLoopback(Server->Port());
  std::string request = "GET /page.html HTTP/1.1\r\nHost: x\r\n\r\n", idleReply;
  send(idle, request.data(), request.size(), 0);
  // The reply is read up to its body first, so that this connection has been answered and is
  // merely kept alive when Stop begins.
  ASSERT_TRUE(WaitForText(idle, "<p>page</p>", 5000, idleReply));
  Gate gate;
  auto held = std::async(std::launch::async, [&] { return Client().Get("/probe/echo?" + gate.Param()); });
  // Stop may begin only once the request is running, or the request could be refused as a new
  // client.
  ASSERT_TRUE(gate.WaitEntered());
  // Stop blocks until the held request ends, so it needs its own thread; called here, it would
  // never let the test reach the gate.
  auto stopping = std::async(std::launch::async, [&] { Server->Stop(); });
  EXPECT_TRUE(BecomesRefused(Server->Port()));
  EXPECT_TRUE(WaitForClose(idle, 1000)) << "no idle keep-alive connection is kept waiting";
  close(idle);
  EXPECT_EQ(stopping.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
      << "Stop returned while a request was running";
  // Both futures depend on the gate, so it has to open before either get.
  gate.Open();
  EXPECT_EQ(held.get().Status, 200);
  stopping.get();
}

TEST_F(core_Lifecycle, APortInUseFailsInitWithALogLineNamingIt) {
  Server->Configure();
  TPortBlocker blocker(Server->Port());
  EXPECT_FALSE(Server->Init());
  EXPECT_NE(Server->ErrorLog().find("[error]  Cannot listen on 127.0.0.1:" + std::to_string(Server->Port())),
            std::string::npos)
      << Server->ErrorLog();
}

TEST_F(core_Lifecycle, APortTakenWhileStoppedLeavesTheServerStopped) {
  Serve();
  Server->Stop();
  {
    TPortBlocker blocker(Server->Port());
    Server->Start();
    EXPECT_NE(Server->ErrorLog().find("Cannot listen on 127.0.0.1:" + std::to_string(Server->Port())),
              std::string::npos);
  }
  // Checked after the blocker is gone, since a connection to its listening socket would have
  // succeeded. Now a refusal shows that the failed Start left nothing listening.
  EXPECT_TRUE(Refused(Server->Port()));
  Server->Start();
  EXPECT_EQ(Client().Get("/page.html").Status, 200);
}

TEST_F(core_Lifecycle, InitFailsOnAWrongCodeOrABadConfiguration) {
  // Until the configuration has named the error log, failures go to
  // standard error.
  auto failure = [&](int32_t Code = 512) {
    ::testing::internal::CaptureStderr();
    bool ready = Server->Init(Code);
    // Both places are joined because the message may land in either, depending on how far Init
    // got. The capture is also ended here on success, as googletest allows only one at a time.
    std::string said = ::testing::internal::GetCapturedStderr() + Server->ErrorLog();
    // A server that starts by mistake yields "(ready)", which contains none of the expected texts,
    // so the check fails.
    return ready ? std::string("(ready)") : said;
  };
  struct {
    const char* Lines;
    const char* Logged;
  } cases[] = {
      {"Port=http", "Invalid value \"http\" for [Server] Port: not a whole number"},
      {"Port=70000", "Invalid value \"70000\" for [Server] Port: allowed are 0 to 65535"},
      {"LogLevel=9", "for [Server] LogLevel"},
      {"DocumentRoot=missing", "Document root "},
  };
  Server->Configure();
  EXPECT_NE(failure(513).find("Unknown initialisation code 513"), std::string::npos);
  // The same configuration succeeds with 512, so the code alone caused the failure before, and a
  // failed Init does not spoil the next one.
  EXPECT_TRUE(Server->Init(512));
  Server->Done();
  for (const auto& c : cases) {
    Server->Configure(c.Lines);
    EXPECT_NE(failure().find(c.Logged), std::string::npos) << c.Lines << "\n" << Server->ErrorLog();
  }
  std::remove((Site.Path() + "conf/httpd.conf").c_str());
  EXPECT_NE(failure().find("Cannot open file " + Site.Path() + "conf/httpd.conf"), std::string::npos);
}

}  // namespace
}  // namespace tarvel::testing
