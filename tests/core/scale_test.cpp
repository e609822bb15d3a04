// Many connections and slow pages at once: idle keep-alive connections
// wait in the event loops without holding anyone else up, quick pages run
// on the loops' threads (with their sessions in Redis too), a page that takes its time leaves its loop while
// files are served beside it, and a
// full worker queue is answered 503 rather than left to pile up.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "tests/core/redis_server.h"
#include "tests/core/site_fixture.h"
#include "tests/support/gate.h"

namespace tarvel::testing {
namespace {

using core_Scale = SiteFixture;
using Clock = std::chrono::steady_clock;

// A connection from a local address of its own; -1 when it fails.
int ConnectFrom(const std::string& Local, int Port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  inet_pton(AF_INET, Local.c_str(), &address.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return close(fd), -1;
  address.sin_port = htons(static_cast<uint16_t>(Port));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return close(fd), -1;
  return fd;
}

// Reads from every connection until each has received Text; the number
// that have when Milliseconds pass, or one closes.
size_t AwaitEveryReply(const std::vector<int>& Fds, const std::string& Text, int Milliseconds) {
  std::vector<std::string> received(Fds.size());
  std::vector<bool> done(Fds.size());
  size_t complete = 0;
  auto end = Clock::now() + std::chrono::milliseconds(Milliseconds);
  while (complete < Fds.size() && Clock::now() < end) {
    std::vector<pollfd> waiting;
    std::vector<size_t> which;
    for (size_t i = 0; i < Fds.size(); ++i)
      if (!done[i]) waiting.push_back({Fds[i], POLLIN, 0}), which.push_back(i);
    if (poll(waiting.data(), waiting.size(), 100) <= 0) continue;
    for (size_t w = 0; w < waiting.size(); ++w) {
      if (!waiting[w].revents) continue;
      char buffer[4096];
      ssize_t n = recv(waiting[w].fd, buffer, sizeof buffer, 0);
      if (n <= 0) return complete;
      std::string& text = received[which[w]];
      text.append(buffer, static_cast<size_t>(n));
      if (text.find(Text) != std::string::npos) done[which[w]] = true, ++complete;
    }
  }
  return complete;
}

// The connections that the server has closed (or that have something unasked to read).
size_t ClosedOrNoisy(const std::vector<int>& Fds) {
  std::vector<pollfd> all;
  for (int fd : Fds) all.push_back({fd, POLLIN, 0});
  poll(all.data(), all.size(), 0);
  size_t count = 0;
  for (const pollfd& p : all) count += p.revents != 0;
  return count;
}

TEST_F(core_Scale, FiveThousandIdleKeepAliveConnectionsLeaveOtherClientsServed) {
  constexpr int kAddresses = 100, kPerAddress = 50;  // under the default MaxConnectionsPerIP of 64
  constexpr size_t kIdle = kAddresses * kPerAddress;
  // Both ends of every connection live in this process.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  rlim_t needed = 2 * kIdle + 512;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed)
    GTEST_SKIP() << "the descriptor hard limit " << limit.rlim_max << " is below " << needed;
  if (limit.rlim_cur < needed) {
    limit.rlim_cur = needed;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  Serve("KeepAliveTimeout=120\nHeaderTimeout=120\nMaxConnections=6000\n");
  std::vector<int> idle;
  for (int a = 0; a < kAddresses; ++a)
    for (int c = 0; c < kPerAddress; ++c) {
      int fd = ConnectFrom("127.0.0." + std::to_string(10 + a), Server->Port());
      ASSERT_GE(fd, 0) << "connection " << idle.size();
      idle.push_back(fd);
    }
  const std::string request = "GET /page.html HTTP/1.1\r\nHost: x\r\n\r\n";
  for (int fd : idle) ASSERT_EQ(send(fd, request.data(), request.size(), 0), ssize_t(request.size()));
  ASSERT_EQ(AwaitEveryReply(idle, "<p>page</p>", 60000), kIdle) << "every connection was answered";

  THttpClient other = Client();
  EXPECT_EQ(other.Get("/page.html").Status, 200);
  EXPECT_EQ(other.Get("/probe/echo").Status, 200);
  EXPECT_EQ(ClosedOrNoisy(idle), 0u) << "the idle connections are all still open";
  // And each of them is still served when it speaks again.
  std::vector<int> sample(idle.begin(), idle.begin() + 200);
  for (int fd : sample) send(fd, request.data(), request.size(), 0);
  EXPECT_EQ(AwaitEveryReply(sample, "<p>page</p>", 20000), sample.size());
  for (int fd : idle) close(fd);
}

TEST_F(core_Scale, QuickPagesRunOnTheEventLoopsOwnThreads) {
  Serve("");
  THttpClient client = Client();
  EXPECT_EQ(client.Get("/probe/echo").Status, 200);  // the workers have started
  for (int i = 0; i < 10; ++i) {
    std::string body = client.Get("/probe/echo").Body;
    EXPECT_NE(body.find("Thread=tarvel-io"), std::string::npos) << "request " << i << ":\n" << body;
  }
}

// With the session in Redis too: a loop writes the session's load on its
// own connection and runs the page itself when the reply comes. (The
// first request opens that connection and goes the pool's way.)
TEST_F(core_Scale, PagesWithTheirSessionInRedisRunOnTheEventLoopsOwnThreads) {
  TRedisServer redis;
  Serve("IOThreads=1\n", "[Sessions]\nStore=redis\nRedis=unix:" + redis.Socket() + "\n");
  THttpClient client = Client();
  client.AddHeader("Cookie: TarvelSession=0123456789abcdef0123456789abcdef");
  EXPECT_EQ(client.Get("/probe/echo").Status, 200);
  for (int i = 0; i < 10; ++i) {
    std::string body = client.Get("/probe/echo").Body;
    EXPECT_NE(body.find("Thread=tarvel-io"), std::string::npos) << "request " << i << ":\n" << body;
  }
  EXPECT_NE(redis.Cli("INFO commandstats").find("cmdstat_hgetall:calls=11,"), std::string::npos)
      << "each request loaded its session: " << redis.Cli("INFO commandstats");
}

TEST_F(core_Scale, ASlowPageLeavesTheEventLoopWhileFilesAreServed) {
  // One event loop, which runs pages itself: a page that takes its time
  // must leave the loop to the standby thread, or nothing else would be
  // served.
  Serve("IOThreads=1\nWorkerThreads=2\n");
  Gate gate;
  auto slow = std::async(std::launch::async, [&] { return Client().Get("/probe/echo?" + gate.Param()); });
  ASSERT_TRUE(gate.WaitEntered());
  THttpClient client = Client();
  for (int i = 0; i < 200; ++i) ASSERT_EQ(client.Get("/data.bin").Body, AllBytes()) << "request " << i;
  EXPECT_EQ(client.Get("/probe/echo").Status, 200) << "the other worker serves pages meanwhile";
  EXPECT_EQ(slow.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  gate.Open();
  EXPECT_EQ(slow.get().Status, 200);
}

TEST_F(core_Scale, PipelinedRequestsAreAllAnsweredWithoutNewTraffic) {
  // Requests already read sit in the library's buffer, where no socket
  // event announces them: the event loop must still get to each.
  Serve("IOThreads=1\n");
  int fd = ConnectLoopback(Server->Port());
  std::string requests;
  for (int i = 0; i < 19; ++i) requests += "GET /page.html HTTP/1.1\r\nHost: x\r\n\r\n";
  requests += "GET /probe/echo?n=last HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_EQ(send(fd, requests.data(), requests.size(), 0), ssize_t(requests.size()));
  std::string received;
  EXPECT_TRUE(WaitForText(fd, "Params=n=last", 5000, received)) << received.size() << " bytes received";
  size_t answers = 0;
  for (size_t at = received.find("HTTP/1.1 200"); at != std::string::npos; at = received.find("HTTP/1.1 200", at + 1))
    ++answers;
  EXPECT_EQ(answers, 20u);
  close(fd);
}

TEST_F(core_Scale, AFullWorkerQueueIsAnswered503WithRetryAfter) {
  Serve("WorkerThreads=1\nWorkerQueue=1\nBusyRetryAfter=7\n");
  Gate gate;
  auto running = std::async(std::launch::async, [&] { return Client().Get("/probe/echo?" + gate.Param()); });
  ASSERT_TRUE(gate.WaitEntered());
  // One of the next two waits in the queue, the other finds it full.
  auto first = std::async(std::launch::async, [&] { return Client().Get("/probe/echo?n=1"); });
  auto second = std::async(std::launch::async, [&] { return Client().Get("/probe/echo?n=2"); });
  auto ready = [](std::future<THttpReply>& Reply) {
    return Reply.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready;
  };
  auto end = Clock::now() + std::chrono::seconds(10);
  while (!ready(first) && !ready(second) && Clock::now() < end) {
  }
  auto refused = ready(first) ? &first : &second;
  auto waiting = refused == &first ? &second : &first;
  THttpReply busy = refused->get();
  EXPECT_EQ(busy.Status, 503);
  EXPECT_EQ(busy.Header("retry-after"), "7");
  EXPECT_EQ(Client().Get("/page.html").Status, 200) << "files are served while the workers are busy";
  gate.Open();
  EXPECT_EQ(running.get().Status, 200);
  EXPECT_EQ(waiting->get().Status, 200) << "the queued request is served once a worker is free";
  EXPECT_EQ(Client().Get("/probe/echo").Status, 200);
  std::string log = Server->ErrorLog();
  EXPECT_NE(log.find("[warn]   Every worker is busy and 1 requests wait"), std::string::npos) << log;
}

}  // namespace
}  // namespace tarvel::testing
