// The status page's counters after a known set of requests, and who may
// see them.
#include <future>

#include "tests/core/site_fixture.h"
#include "tests/support/gate.h"

namespace tarvel::testing {
namespace {

class core_Status : public SiteFixture {};

constexpr const char* kStatus = "[Status]\nLocation=/server-status\nAllow=127.0.0.1\n";

TEST_F(core_Status, CountsWhatWasAnswered) {
  Serve("LogLevel=6", kStatus);
  THttpClient browser = Client();
  browser.KeepCookies();
  uint64_t bytes = 0;
  for (const char* target :
       {"/page.html", "/page.html", "/style.css", "/missing", "/probe/count", "/probe/count", "/probe/fail"})
    bytes += browser.Get(target).Body.size();
  THttpReply text = browser.Get("/server-status");
  EXPECT_EQ(text.Status, 200);
  EXPECT_EQ(text.Header("content-type"), "text/plain; charset=utf-8");
  std::vector<std::string> lines{"Requests: 7\n",
                                 "BytesSent: " + std::to_string(bytes) + "\n",
                                 "Status1xx: 0\n",
                                 "Status2xx: 5\n",
                                 "Status3xx: 0\n",
                                 "Status4xx: 1\n",
                                 "Status5xx: 1\n",
                                 "Sessions: 1\n",
                                 "Extension CoreProbe: requests=3 failures=1 active=0 free=1\n",
                                 "ConnectionsOpen: "};
  for (const std::string& line : lines)
    EXPECT_NE(text.Body.find(line), std::string::npos) << line << "in\n" << text.Body;
  EXPECT_EQ(text.Body.find("ConnectionsOpen: 0"), std::string::npos) << "this request's own connection is open";

  THttpReply json = browser.Get("/server-status?json");
  EXPECT_EQ(json.Header("content-type"), "application/json");
  std::vector<std::string> parts{"\"requests\":8,\"bytes_sent\":" + std::to_string(bytes + text.Body.size()) + ",",
                                 "\"status\":{\"1xx\":0,\"2xx\":6,\"3xx\":0,\"4xx\":1,\"5xx\":1}", "\"sessions\":1",
                                 "\"CoreProbe\":{\"requests\":3,\"failures\":1,\"active\":0,\"free\":1}"};
  for (const std::string& part : parts)
    EXPECT_NE(json.Body.find(part), std::string::npos) << part << " in\n" << json.Body;
}

TEST_F(core_Status, PoolInstancesAreActiveWhileTheyServeAndFreeAfterwards) {
  Serve("", kStatus);
  Gate first, second;
  auto held1 = std::async(std::launch::async, [&] { return Client().Get("/probe/echo?" + first.Param()); });
  auto held2 = std::async(std::launch::async, [&] { return Client().Get("/probe/echo?" + second.Param()); });
  ASSERT_TRUE(first.WaitEntered());
  ASSERT_TRUE(second.WaitEntered());
  EXPECT_NE(Client().Get("/server-status").Body.find("Extension CoreProbe: requests=2 failures=0 active=2 free=0\n"),
            std::string::npos);
  first.Open();
  EXPECT_EQ(held1.get().Status, 200);
  EXPECT_NE(Client().Get("/server-status").Body.find("Extension CoreProbe: requests=2 failures=0 active=1 free=1\n"),
            std::string::npos);
  second.Open();
  EXPECT_EQ(held2.get().Status, 200);
  EXPECT_NE(Client().Get("/server-status").Body.find("Extension CoreProbe: requests=2 failures=0 active=0 free=2\n"),
            std::string::npos);
}

TEST_F(core_Status, OnlyAllowedAddressesSeeIt) {
  Serve("", kStatus);
  THttpClient other = Client();
  other.BindLocal("127.0.0.2");
  THttpReply refused = other.Get("/server-status");
  EXPECT_EQ(refused.Status, 403) << refused.Error;
  EXPECT_EQ(refused.Body.find("Requests"), std::string::npos);
  EXPECT_EQ(other.Get("/page.html").Status, 200) << "the rest of the site is served to it";
  EXPECT_EQ(Client().Get("/server-status").Status, 200);
}

TEST_F(core_Status, WithoutALocationThereIsNoStatusPage) {
  Serve();
  EXPECT_EQ(Client().Get("/server-status").Status, 404);
}

}  // namespace
}  // namespace tarvel::testing
