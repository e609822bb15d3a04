// Many clients at once, and clients that break the rules: each is answered
// or dropped within the configured limits while the others are served.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/site_fixture.h"

namespace tarvel::testing {
namespace {

using core_Robustness = SiteFixture;
using Clock = std::chrono::steady_clock;

// A reply without a carriage return comes back whole, since find then yields npos, and an empty
// reply gives an empty string.
std::string StatusLine(const std::string& Response) { return Response.substr(0, Response.find('\r')); }

TEST_F(core_Robustness, SixtyFourConcurrentClientsAreServedCorrectly) {
  // The clients all connect from this machine, and the default limit of 64 per address would leave
  // no headroom for 64 of them.
  Serve("MaxConnectionsPerIP=128\n");
  constexpr int kClients = 64, kRounds = 10;
  std::atomic<int> wrong{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&] {
      THttpClient client = Client();
      // Each thread keeps its own cookies, so its count must run from 1 to 10 whatever the other
      // 63 clients do. A session mixed up between clients would break the sequence.
      client.KeepCookies();
      for (int round = 1; round <= kRounds; ++round) {
        if (client.Get("/data.bin").Body != AllBytes()) ++wrong;
        if (client.Get("/probe/count").Body != std::to_string(round)) ++wrong;
      }
    });
  // Joining first makes the total final, and keeps the locals captured by reference alive while
  // the threads use them.
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(core_Robustness, MalformedRequestsAreAnsweredWithinTheLimits) {
  Serve("MaxHeaders=20\nMaxHeaderSize=1000\n");
  std::string flood = "GET /page.html HTTP/1.1\r\nHost: x\r\n";
  // With Host these make 21 headers, one more than MaxHeaders allows. The blank line that ends the
  // block is added in the table.
  for (int i = 0; i < 20; ++i) flood += "X-" + std::to_string(i) + ": y\r\n";
  // Status is a prefix of the expected reply, so "HTTP/1.1 4" accepts any 4xx code, and an empty
  // one means that no byte may come back. The last request stays within both limits and asks for
  // Connection: close, because HTTP/1.1 would otherwise keep the connection open after the reply.
  struct {
    std::string Request;
    const char* Status;
  } cases[] = {
      {"NONSENSE\r\n\r\n", ""},  // dropped
      {"GET /page.html HTTP/9.9\r\nHost: x\r\n\r\n", "HTTP/1.1 505"},
      {"GET /page.html HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(1000, 'a') + "\r\n\r\n", "HTTP/1.1 400"},
      {"GET /page.html HTTP/1.1\r\nHost: x\r\nX-Huge: " + std::string(200000, 'a') + "\r\n\r\n", "HTTP/1.1 4"},
      {flood + "\r\n", "HTTP/1.1 400"},
      {"GET /page.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-Ok: " + std::string(900, 'a') + "\r\n\r\n",
       "HTTP/1.1 200"},
  };
  for (const auto& c : cases) {
    auto started = Clock::now();
    std::string reply = RawExchange(Server->Port(), c.Request, 5000);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3)) << c.Request.substr(0, 40);
    // The empty case needs its own branch: comparing a prefix of length zero succeeds for any
    // reply.
    if (*c.Status == '\0')
      EXPECT_EQ(reply, "") << c.Request.substr(0, 40);
    else
      EXPECT_EQ(reply.compare(0, std::string(c.Status).size(), c.Status), 0)
          << c.Request.substr(0, 40) << " gave " << StatusLine(reply);
  }
  EXPECT_EQ(Client().Get("/page.html").Status, 200);
}

TEST_F(core_Robustness, AHeaderBlockMustFitInTheConnectionMemory) {
  Serve("ConnectionMemory=16384\n");
  // Size is the length of the cookie's value alone; the request line and the other headers come on
  // top of it.
  auto withCookie = [&](size_t Size) {
    return StatusLine(RawExchange(Server->Port(), "GET /page.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                                  "Cookie: c=" + std::string(Size, 'a') + "\r\n\r\n"));
  };
  EXPECT_EQ(withCookie(7000), "HTTP/1.1 200 OK") << "more than the default holds";
  // 20000 bytes exceed the whole 16384, while 7000 also stay below the default MaxHeaderSize of
  // 8190. Twelve characters cover the version and code, leaving the reason phrase open.
  EXPECT_EQ(withCookie(20000).substr(0, 12), "HTTP/1.1 431");
}

TEST_F(core_Robustness, BodiesOverTheLimitAre413) {
  Serve("MaxBodySize=1000\n");
  THttpClient client = Client();
  // "a=" and 998 characters make exactly 1000 bytes, so a body that just reaches the limit is
  // still accepted.
  EXPECT_EQ(client.Post("/probe/echo", "a=" + std::string(998, 'x')).Status, 200);
  EXPECT_EQ(client.Post("/probe/echo", "a=" + std::string(5000, 'x')).Status, 413);
  std::string chunked = "POST /probe/echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\n\r\n";
  // 1f4 is hexadecimal for 500. Each chunk is below the limit by itself, and only the running
  // total, 5000 after ten chunks, exceeds it.
  for (int i = 0; i < 10; ++i) chunked += "1f4\r\n" + std::string(500, 'x') + "\r\n";
  chunked += "0\r\n\r\n";
  // Without a declared length there is nothing to answer before the body.
  auto started = Clock::now();
  EXPECT_EQ(RawExchange(Server->Port(), chunked), "") << "the connection is closed";
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(Client().Get("/page.html").Status, 200);
}

TEST_F(core_Robustness, ASlowClientIsDroppedAtTheHeaderTimeoutWhileOthersAreServed) {
  Serve("HeaderTimeout=1\n");
  int slow = ConnectLoopback(Server->Port());
  ASSERT_GE(slow, 0);
  auto started = Clock::now();
  std::atomic<bool> dropped{false};
  std::thread trickle([&] {
    std::string request = "GET /page.html HTTP/1.1\r\nHost: x\r\n";
    // The blank line that ends the headers is never sent. The 142 bytes take about seven seconds
    // at 50 ms each, so a timeout that started afresh with each byte would not fire in time.
    for (char c : request + "X-Slow: " + std::string(100, 'z')) {
      // MSG_NOSIGNAL turns a send on a closed connection into an error return; otherwise SIGPIPE
      // could end the whole test process.
      if (send(slow, &c, 1, MSG_NOSIGNAL) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (dropped) break;
    }
  });
  THttpClient client = Client();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(client.Get("/page.html").Status, 200);
  std::string received;
  dropped = WaitForClose(slow, 5000, &received);
  // The time is taken before the join, which may have to wait for the sender's last pause.
  auto elapsed = Clock::now() - started;
  // The sender must have finished before the descriptor is closed, or it could write to an
  // unrelated connection that was given the same number.
  trickle.join();
  close(slow);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(received.find("200 OK"), std::string::npos);
  EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
}

// A body that trickles in holds its connection only until the body rate or
// the whole-request deadline runs out, while other clients are served.
TEST_F(core_Robustness, ATricklingBodyIsClosedAtItsDeadlineWhileOthersAreServed) {
  // One byte every 100 ms is 10 bytes a second. That misses the first case's minimum of 100 long
  // before its 60 seconds are up; in the second the minimum is 0, which leaves the two second
  // deadline to act.
  struct {
    const char* Limits;
    const char* Named;
  } cases[] = {
      {"MinBodyRate=100\nRequestTimeout=60\n", "MinBodyRate"},
      {"MinBodyRate=0\nRequestTimeout=2\n", "RequestTimeout"},
  };
  for (const auto& c : cases) {
    Server = std::make_unique<TCoreServer>(Site);
    // A header timeout of 30 seconds lies far beyond the six allowed below, so it cannot be what
    // closes the connection.
    Serve(std::string("HeaderTimeout=30\n") + c.Limits);
    int slow = ConnectLoopback(Server->Port());
    ASSERT_GE(slow, 0);
    std::string head = "POST /probe/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n";
    send(slow, head.data(), head.size(), MSG_NOSIGNAL);
    auto started = Clock::now();
    std::atomic<bool> dropped{false};
    std::thread trickle([&] {
      while (!dropped && send(slow, "a", 1, MSG_NOSIGNAL) == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    THttpClient client = Client();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(client.Get("/page.html").Status, 200) << c.Named;
    std::string received;
    dropped = WaitForClose(slow, 8000, &received);
    auto elapsed = Clock::now() - started;
    trickle.join();
    close(slow);
    EXPECT_TRUE(dropped) << c.Named;
    EXPECT_EQ(received.find("200 OK"), std::string::npos) << c.Named;
    // Without a deadline the body would take over two hours.
    EXPECT_LT(elapsed, std::chrono::seconds(6)) << c.Named;
    // The elapsed time alone would not tell which of the two deadlines acted; the log entry has to
    // name it.
    EXPECT_NE(Server->ErrorLog().find("[warn]   Connection from 127.0.0.1 closed: request not complete within " +
                                      std::string(c.Named)),
              std::string::npos)
        << Server->ErrorLog();
  }
}

// Connections that are sending a body still count against their address's
// limit: a client cannot get round it by holding bodies open, while
// another address is served meanwhile.
TEST_F(core_Robustness, ThePerAddressLimitCountsConnectionsInTheirBody) {
  // The two zeros keep the body deadlines from ending the held connections, which the end of the
  // test expects to find still open.
  Serve("MaxConnectionsPerIP=3\nMinBodyRate=0\nRequestTimeout=0\nHeaderTimeout=30\n",
        "[Status]\nLocation=/server-status\nAllow=127.0.0.2\n");
  std::vector<int> bodies;
  for (int i = 0; i < 3; ++i) {
    int fd = ConnectLoopback(Server->Port());
    ASSERT_GE(fd, 0);
    // Three of the 100000 declared bytes are sent, so the request stays in its body for the rest
    // of the test.
    std::string started = "POST /probe/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\nabc";
    send(fd, started.data(), started.size(), MSG_NOSIGNAL);
    bodies.push_back(fd);
  }
  // Each I/O thread accepts on its own, so a fourth connection could be
  // taken before the first three: wait until the server holds them (and
  // the status request's own connection, from another address).
  THttpClient watcher = Client();
  watcher.BindLocal("127.0.0.2");
  std::string status;
  for (auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
    status = watcher.Get("/server-status").Body;
    // The line break belongs to the match, so that 40 or 41 open connections are not taken for 4.
    if (status.find("ConnectionsOpen: 4\n") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(status.find("ConnectionsOpen: 4\n"), std::string::npos) << status;
  const std::string get = "GET /page.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  {
    int fourth = ConnectLoopback(Server->Port());
    // The result is not checked, since the server may already have closed this connection.
    send(fourth, get.data(), get.size(), MSG_NOSIGNAL);
    auto started = Clock::now();
    std::string received;
    EXPECT_TRUE(WaitForClose(fourth, 3000, &received)) << "a fourth connection from the address is closed";
    EXPECT_EQ(received, "");
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
    close(fourth);
  }
  THttpClient other = Client();
  other.BindLocal("127.0.0.2");
  EXPECT_EQ(other.Get("/page.html").Status, 200);
  // Once one body connection ends, the address may connect again.
  close(bodies.back());
  // The closed descriptor must leave the list, or the last loop would test and close a number that
  // may by then belong to another socket.
  bodies.pop_back();
  std::string reply;
  // The server notices the closed connection in its own time, so an empty reply means trying
  // again, for up to three seconds.
  for (auto until = Clock::now() + std::chrono::seconds(3); Clock::now() < until;) {
    reply = RawExchange(Server->Port(), get, 3000);
    if (!reply.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(StatusLine(reply), "HTTP/1.1 200 OK");
  for (int fd : bodies) {
    std::string received;
    // A wait of 0 looks only at the present state: the two remaining bodies must not have been
    // closed by now.
    EXPECT_FALSE(WaitForClose(fd, 0, &received)) << "the bodies still in progress keep their connections";
    close(fd);
  }
}

TEST_F(core_Robustness, ABodyAtAnHonestPaceIsServed) {
  Serve("MinBodyRate=1000\nRequestTimeout=10\n");
  int fd = ConnectLoopback(Server->Port());
  ASSERT_GE(fd, 0);
  // "a=" and 3998 characters make 4000 bytes, sent below as 20 pieces of 200.
  std::string body = "a=" + std::string(3998, 'x');
  std::string head = "POST /probe/echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                     "Content-Type: application/x-www-form-urlencoded\r\n"
                     "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  // 2000 bytes a second for two seconds: well above the minimum.
  for (size_t at = 0; at < body.size(); at += 200) {
    send(fd, body.data() + at, std::min<size_t>(200, body.size() - at), MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string received;
  EXPECT_TRUE(WaitForClose(fd, 5000, &received));
  close(fd);
  EXPECT_EQ(StatusLine(received), "HTTP/1.1 200 OK");
  EXPECT_EQ(Server->ErrorLog().find("closed: request not complete"), std::string::npos);
}

TEST_F(core_Robustness, IdleKeepAliveConnectionsCloseAfterTheirTimeout) {
  // HeaderTimeout is set far higher, so a close within 2.5 seconds can only come from the
  // keep-alive limit.
  Serve("KeepAliveTimeout=1\nHeaderTimeout=30\n");
  int fd = ConnectLoopback(Server->Port());
  std::string request = "GET /page.html HTTP/1.1\r\nHost: x\r\n\r\n";
  send(fd, request.data(), request.size(), 0);
  auto started = Clock::now();
  std::string received;
  EXPECT_TRUE(WaitForClose(fd, 5000, &received));
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(2500));
  EXPECT_EQ(StatusLine(received), "HTTP/1.1 200 OK");
  close(fd);
}

}  // namespace
}  // namespace tarvel::testing
