// Two real servers sharing their sessions through a real redis-server, as
// a site behind a load balancer runs them: script pages that count and
// write session variables, hit on both servers in turn.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/http_client.h"
#include "tests/core/redis_server.h"
#include "tests/core/tarvel_process.h"

namespace tarvel::testing {
namespace {

// Writes the variable the request names (if any), then shows v0..v7.
constexpr const char* kVarsPage =
    "<% if GetParam('name') <> '' then SetSessionVar(GetParam('name'), GetParam('value'));\n"
    "for i := 0 to 7 do begin %><%= i %>=<%= GetSessionVar('v' + IntToStr(i)) %>;<% end %>";
constexpr const char* kCountPage =
    "<% n := StrToIntDef(GetSessionVar('count'), 0) + 1; SetSessionVar('count', IntToStr(n)); %><%= n %>";

// The page's text without the line end the last output adds.
std::string Shown(const THttpReply& Reply) {
  std::string text = Reply.Body;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string CookieId(const THttpReply& Reply) {
  std::string cookie = Reply.Header("set-cookie");
  return cookie.size() >= 46 ? cookie.substr(14, 32) : "";
}

class core_SharedSessions : public ::testing::Test {
protected:
  void SetUp() override {
    for (TTempFolder* site : {&SiteA, &SiteB}) {
      site->Write("htdocs/count.trvs", kCountPage);
      site->Write("htdocs/vars.trvs", kVarsPage);
    }
  }

  // Both servers on Redis: A over TCP, B over the Unix socket.
  void Serve(const std::string& ServerLines = "", const std::string& SessionLines = "") {
    std::string sections = "[Extensions]\n.trvs=trvs\n[Status]\nLocation=/status\nAllow=127.0.0.1\n"
                           "[Sessions]\nStore=redis\n" + SessionLines;
    A = std::make_unique<TTarvelProcess>(
        SiteA, ServerLines, sections + "Redis=127.0.0.1:" + std::to_string(Redis.Port()) + "\n");
    B = std::make_unique<TTarvelProcess>(SiteB, ServerLines, sections + "Redis=unix:" + Redis.Socket() + "\n");
  }
  // A client of one server that presents session Id.
  std::unique_ptr<THttpClient> ClientOf(const TTarvelProcess& Server, const std::string& Id) {
    auto client = std::make_unique<THttpClient>(Server.Port());
    client->AddHeader("Cookie: TarvelSession=" + Id);
    return client;
  }

  TRedisServer Redis;
  TTempFolder SiteA, SiteB;
  std::unique_ptr<TTarvelProcess> A, B;
};

TEST_F(core_SharedSessions, ACounterHitOnBothServersInTurnCountsWithoutAGap) {
  Serve("SessionTimeout=600\n");
  THttpReply first = THttpClient(A->Port()).Get("/count.trvs");
  ASSERT_EQ(Shown(first), "1") << A->ErrorLog();
  std::string id = CookieId(first);
  ASSERT_EQ(id.size(), 32u) << first.Header("set-cookie");
  auto onA = ClientOf(*A, id), onB = ClientOf(*B, id);
  for (int i = 2; i <= 20; ++i) {
    THttpReply reply = (i % 2 ? onA : onB)->Get("/count.trvs");
    ASSERT_EQ(Shown(reply), std::to_string(i)) << (i % 2 ? "A" : "B");
    EXPECT_EQ(reply.HeaderCount("set-cookie"), 0u) << "a known session's cookie is not sent again";
  }
  EXPECT_EQ(Redis.Cli("HGET tarvel:session:" + id + " count"), "20\n");
  int ttl = std::stoi(Redis.Cli("TTL tarvel:session:" + id));
  EXPECT_TRUE(ttl > 590 && ttl <= 600) << ttl;
  EXPECT_EQ(Redis.Cli("DBSIZE"), "1\n") << "only the session was stored";
  Redis.Cli("SET other:key 1");
  EXPECT_NE(THttpClient(B->Port()).Get("/status").Body.find("\nSessions: 1\n"), std::string::npos)
      << "the status page counts the sessions under the prefix";
}

TEST_F(core_SharedSessions, AForgedOrUnknownIdIsNeverAdopted) {
  Serve();
  for (std::string forged : {"0123456789abcdef0123456789abcdef", "0123456789ABCDEF0123456789ABCDEF", "x*",
                             "../../etc/passwd"}) {
    THttpReply reply = ClientOf(*B, forged)->Get("/count.trvs");
    EXPECT_EQ(Shown(reply), "1") << forged;
    std::string issued = CookieId(reply);
    EXPECT_EQ(issued.size(), 32u) << forged;
    EXPECT_NE(issued, forged);
    EXPECT_EQ(Redis.Cli("EXISTS tarvel:session:" + forged), "0\n") << forged;
  }
  EXPECT_EQ(Redis.Cli("DBSIZE"), "4\n");
}

// A request that only reads renews the session's expiry as one that writes
// does; once idle for longer than SessionTimeout the session is gone.
TEST_F(core_SharedSessions, ASessionExpiresAfterTheTimeoutWithoutUse) {
  Serve("SessionTimeout=2\n");
  std::string id = CookieId(THttpClient(A->Port()).Get("/count.trvs"));
  auto readOnA = ClientOf(*A, id), countOnB = ClientOf(*B, id);
  for (int i = 0; i < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(readOnA->Get("/vars.trvs").Status, 200);
  }
  EXPECT_EQ(Shown(countOnB->Get("/count.trvs")), "2") << "kept alive by reading";
  std::this_thread::sleep_for(std::chrono::milliseconds(2600));
  THttpReply expired = countOnB->Get("/count.trvs");
  EXPECT_EQ(Shown(expired), "1");
  EXPECT_NE(CookieId(expired), id) << "a new id is issued";
}

// Eight clients of one session, spread over both servers, each write their
// own variable while reading the others': no write is lost, and no client
// ever sees another's variable go back.
TEST_F(core_SharedSessions, ConcurrentClientsOfOneSessionLoseNoWrite) {
  Serve();
  std::string id = CookieId(THttpClient(A->Port()).Get("/vars.trvs?name=v0&value=0"));
  ASSERT_EQ(id.size(), 32u);
  constexpr int kClients = 8, kWrites = 100;
  std::vector<std::string> faults(kClients);
  // Compiled once: the standard library's regex compiler fills a shared
  // cache of the locale without a lock.
  const std::regex pair("(\\d)=(\\d*);");
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      auto onA = ClientOf(*A, id), onB = ClientOf(*B, id);
      std::vector<int> seen(kClients, 0);
      for (int n = 1; n <= kWrites && faults[c].empty(); ++n) {
        THttpReply reply = ((n + c) % 2 ? onA : onB)->Get("/vars.trvs?name=v" + std::to_string(c) +
                                                          "&value=" + std::to_string(n));
        if (reply.Status != 200) faults[c] = "status " + std::to_string(reply.Status);
        for (std::sregex_iterator it(reply.Body.begin(), reply.Body.end(), pair), end; it != end; ++it) {
          int who = std::stoi((*it)[1]), value = (*it)[2].length() ? std::stoi((*it)[2]) : 0;
          if (value < seen[who]) faults[c] = "v" + std::to_string(who) + " went back to " + std::to_string(value);
          seen[who] = value;
        }
        if (seen[c] != n) faults[c] = "own write " + std::to_string(n) + " not seen: " + reply.Body;
      }
    });
  for (std::thread& t : clients) t.join();
  for (int c = 0; c < kClients; ++c) EXPECT_EQ(faults[c], "") << "client " << c;
  EXPECT_EQ(Shown(ClientOf(*B, id)->Get("/vars.trvs")), "0=100;1=100;2=100;3=100;4=100;5=100;6=100;7=100;");
}

// Loading fails before the page runs; writing back fails after it ran
// (here a command Redis refuses): both answer 503 with an error line and
// leave the stored session as it was. Service resumes by itself.
TEST_F(core_SharedSessions, ARedisFailureGives503AndServiceResumesWhenItReturns) {
  Serve("", "RedisTimeout=500\n");
  std::string id = CookieId(THttpClient(A->Port()).Get("/count.trvs"));
  auto onA = ClientOf(*A, id), onB = ClientOf(*B, id);
  ASSERT_EQ(Shown(onB->Get("/count.trvs")), "2");

  Redis.Cli("ACL SETUSER default -hset");
  EXPECT_EQ(onA->Get("/count.trvs").Status, 503);
  EXPECT_NE(A->ErrorLog().find("[error]  Extension trvs on /count.trvs: Sessions: Redis at 127.0.0.1:" +
                               std::to_string(Redis.Port()) + " refused a command"),
            std::string::npos)
      << A->ErrorLog();
  Redis.Cli("ACL SETUSER default +hset");
  EXPECT_EQ(Shown(onB->Get("/count.trvs")), "3") << "the failed write-back changed nothing";

  Redis.Stop();
  EXPECT_EQ(onA->Get("/count.trvs").Status, 503);
  EXPECT_EQ(onB->Get("/count.trvs").Status, 503);
  EXPECT_NE(THttpClient(B->Port()).Get("/status").Body.find("\nSessions: unknown\n"), std::string::npos);
  EXPECT_NE(B->ErrorLog().find("[error]  Extension trvs on /count.trvs: Sessions: Redis at unix:" + Redis.Socket()),
            std::string::npos)
      << B->ErrorLog();
  Redis.Start();
  for (auto* client : {onA.get(), onB.get()}) {
    THttpReply back = client->Get("/count.trvs");
    EXPECT_EQ(back.Status, 200);
    EXPECT_EQ(Shown(back), "1") << "the restarted Redis lost the session; a fresh one begins";
  }
}

// Redis stops answering (paused, not gone): the batches in flight on an
// event loop's connection fail once their time is up, even though no
// byte arrives to wake the loop, and the loop's next batches are answered
// once Redis goes on, on a connection of their own.
TEST_F(core_SharedSessions, APausedRedisFailsALoopsBatchesInTimeAndServiceResumes) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  Serve("IOThreads=1\n", "RedisTimeout=300\n");
  std::string id = CookieId(THttpClient(B->Port()).Get("/count.trvs"));
  auto onB = ClientOf(*B, id);
  for (int i = 2; i <= 4; ++i) ASSERT_EQ(Shown(onB->Get("/count.trvs")), std::to_string(i)) << B->ErrorLog();
  ASSERT_NE(Redis.Cli("CLIENT PAUSE 1500 ALL").find("OK"), std::string::npos);
  steady_clock::time_point began = steady_clock::now();
  EXPECT_EQ(onB->Get("/count.trvs").Status, 503);
  EXPECT_LT(steady_clock::now() - began, milliseconds(1200)) << "the failure waited for the pause to end";
  EXPECT_NE(B->ErrorLog().find("no reply within the timeout"), std::string::npos) << B->ErrorLog();
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_EQ(Shown(onB->Get("/count.trvs")), "5") << B->ErrorLog();
  EXPECT_EQ(Shown(onB->Get("/count.trvs")), "6") << B->ErrorLog();
}

// A request waiting for its session holds no worker: with a single one,
// a login is answered while a page's session load waits for a paused
// Redis, and the page is answered, with its count, once Redis goes on.
TEST_F(core_SharedSessions, ARequestWaitingForItsSessionHoldsNoWorker) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  Serve("WorkerThreads=1\n", "RedisTimeout=5000\n");
  std::string id = CookieId(THttpClient(A->Port()).Get("/count.trvs"));
  ASSERT_EQ(id.size(), 32u) << A->ErrorLog();
  ASSERT_NE(Redis.Cli("CLIENT PAUSE 1500 ALL").find("OK"), std::string::npos);
  steady_clock::time_point began = steady_clock::now();
  std::string counted;
  steady_clock::duration pageTook{};
  std::thread page([&] {
    counted = Shown(ClientOf(*A, id)->Get("/count.trvs"));
    pageTook = steady_clock::now() - began;
  });
  std::this_thread::sleep_for(milliseconds(200));  // the page's load is in flight by now
  THttpReply login = THttpClient(A->Port()).Get("/login");
  steady_clock::duration loginTook = steady_clock::now() - began;
  page.join();
  EXPECT_EQ(login.Status, 401);
  EXPECT_LT(loginTook, milliseconds(1200)) << "the login waited for the worker of a page that waits for Redis";
  EXPECT_EQ(counted, "2") << A->ErrorLog();
  EXPECT_GE(pageTook, milliseconds(1300)) << "Redis was not paused: the test shows nothing";
}

TEST_F(core_SharedSessions, APasswordFromAFileIsSentAndNeverLogged) {
  TRedisServer guarded("pw-4711-secret");
  SiteA.Write("conf/redis.password", "pw-4711-secret\n");
  SiteB.Write("conf/redis.password", "pw-4711-wrong\n");
  std::string sections = "[Extensions]\n.trvs=trvs\n[Sessions]\nStore=redis\nRedis=unix:" + guarded.Socket() +
                         "\nPasswordFile=conf/redis.password\n";
  A = std::make_unique<TTarvelProcess>(SiteA, "", sections);
  B = std::make_unique<TTarvelProcess>(SiteB, "", sections);
  std::string id = CookieId(THttpClient(A->Port()).Get("/count.trvs"));
  EXPECT_EQ(Shown(ClientOf(*A, id)->Get("/count.trvs")), "2");
  EXPECT_EQ(ClientOf(*B, id)->Get("/count.trvs").Status, 503);
  EXPECT_NE(B->ErrorLog().find("authentication refused"), std::string::npos) << B->ErrorLog();
  for (const TTempFolder* site : {&SiteA, &SiteB}) {
    std::string logs = site->Read("logs/error.log") + site->Read("logs/access.log") + site->Read("logs/console.out");
    EXPECT_EQ(logs.find("pw-4711"), std::string::npos) << logs;
  }
}

}  // namespace
}  // namespace tarvel::testing
