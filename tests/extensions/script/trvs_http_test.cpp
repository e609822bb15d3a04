// trvs behind the real core engine: script pages requested over HTTP on
// loopback by a real client, the way a browser gets them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/core_server.h"
#include "tests/core/http_client.h"
#include "tests/support/build_paths.h"

namespace tarvel::testing {
namespace {

// The engine ends every page with one more CR LF than the file has.
// .trvs pages get "application/trvs" from the engine; .page and .up pages
// reach trvs as well, with other content types.
constexpr const char* kScriptSections =
    "[Extensions]\n.trvs=trvs\n.page=trvs\n.up=trvs\n"
    "[MIME]\n.page=text/html\n.up=application/TRVS\n";

class trvs_http : public ::testing::Test {
protected:
  void SetUp() override {
    Site.Link("lib/trvs.so", BuiltModule("trvs"));
    Site.Write("htdocs/index.html", "");
    Restart();
  }

  // A server of its own, with further [Server] lines and sections.
  void Restart(const std::string& ServerLines = "", const std::string& Sections = "") {
    Server.reset();
    Server = std::make_unique<TCoreServer>(Site);
    ASSERT_TRUE(Server->Run("DocumentRoot=htdocs\n" + ServerLines, kScriptSections + Sections))
        << Server->ErrorLog();
  }

  THttpReply Serve(const std::string& Name, const std::string& Page, const std::string& Query = "") {
    Site.Write("htdocs/" + Name, Page);
    return THttpClient(Server->Port()).Get("/" + Name + Query);
  }

  // The session cookie of a new session, as a request header line.
  std::string NewSessionCookie(const std::string& Target) {
    std::string cookie = THttpClient(Server->Port()).Get(Target).Header("set-cookie");
    return "Cookie: " + cookie.substr(0, cookie.find(';'));
  }

  TTempFolder Site;
  std::unique_ptr<TCoreServer> Server;
};

TEST_F(trvs_http, ContentTypeRule) {
  struct {
    const char* Name;
    const char* Type;
  } cases[] = {{"a.trvs", "text/html"}, {"a.page", "text/html"}, {"a.up", "application/TRVS"}};
  for (auto c : cases) {
    THttpReply r = Serve(c.Name, "<b><%= 6 * 7 %></b>");
    EXPECT_EQ(r.Status, 200) << c.Name;
    EXPECT_EQ(r.Header("content-type"), c.Type) << c.Name;
    EXPECT_EQ(r.Body, "<b>42</b>\r\n") << c.Name;
  }
}

TEST_F(trvs_http, SyntaxErrorGivesThePageBackByteForByte) {
  const std::string page = "<p>before</p>\r\n<% if then Send('x') %>\n<b>after \xE9\x01</b><%= 1 %>";
  THttpReply r = Serve("bad.trvs", page);
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Header("content-type"), "text/html");
  EXPECT_EQ(r.Body, page);
}

TEST_F(trvs_http, HideSourceAnswersAPageThatDoesNotCompileWith500AndLogsWhy) {
  Restart("", "[trvs]\nHideSource=1\n");
  THttpReply r = Serve("bad.trvs", "<p>secret: pw=42</p><% if then Send('x') %>");
  EXPECT_EQ(r.Status, 500);
  EXPECT_EQ(r.Body.find("secret"), std::string::npos) << r.Body;
  EXPECT_EQ(r.Header("content-type"), "text/plain");
  std::string log = Server->ErrorLog();
  EXPECT_NE(log.find("[error]  Script page /bad.trvs: Error: "), std::string::npos) << log;
  EXPECT_EQ(Serve("good.trvs", "<%= 6 * 7 %>").Body, "42\r\n");
}

TEST_F(trvs_http, RunTimeFailureKeepsWhatWasWrittenBefore) {
  THttpReply r = Serve("fail.trvs", "<p>A</p><% Send('B'); Send(NotYetSet); Send('C') %><p>D</p>");
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, "<p>A</p>B");
}

TEST_F(trvs_http, ParametersAndFolders) {
  THttpReply r = Serve("p.trvs", "[<%= GetParam('name') %>|<%= GetParam('NAME') %>|<%= GetParam('none') %>]"
                                 "<%= GetServerRoot %>",
                       "?Name=Ann+Lee");
  EXPECT_EQ(r.Body, "[Ann Lee|Ann Lee|]" + Site.Path() + "\r\n");
  EXPECT_EQ(Site.Path().back(), '/');
}

// An encoded NUL is a byte of the value like any other, from the query
// string and from a form body alike.
TEST_F(trvs_http, ParameterValuesWithNulArriveWhole) {
  Site.Write("htdocs/nul.trvs", "[<%= Length(GetParam('v')) %>|<%= Copy(GetParam('v'), 4, 2) %>]");
  THttpClient client(Server->Port());
  EXPECT_EQ(client.Get("/nul.trvs?v=ab%00cd").Body, "[5|cd]\r\n");
  EXPECT_EQ(client.Post("/nul.trvs", "v=ab%00cd").Body, "[5|cd]\r\n");
}

TEST_F(trvs_http, SessionVariableSetEmptyIsGone) {
  Site.Write("htdocs/s.trvs",
             "<% if GetParam('v') <> '' then SetSessionVar('a', GetParam('v')) %>"
             "<% if GetParam('clear') = '1' then SetSessionVar('a', '') %>[<%= GetSessionVar('A') %>]");
  THttpClient browser(Server->Port());
  browser.KeepCookies();
  EXPECT_EQ(browser.Get("/s.trvs?v=one").Body, "[one]\r\n");
  EXPECT_EQ(browser.Get("/s.trvs").Body, "[one]\r\n");
  EXPECT_EQ(browser.Get("/s.trvs?clear=1").Body, "[]\r\n");
  EXPECT_EQ(browser.Get("/s.trvs").Body, "[]\r\n");
  // Another client has a session of its own.
  EXPECT_EQ(THttpClient(Server->Port()).Get("/s.trvs").Body, "[]\r\n");
}

// Requests served at the same time, each by its own module instance, see
// their own parameters; the loop makes them overlap.
TEST_F(trvs_http, ConcurrentRequestsSeeTheirOwnParameters) {
  Site.Write("htdocs/own.trvs",
             "<% p := GetParam('p'); for i := 1 to 2000 do q := GetParam('p'); Send(p, '=', q) %>");
  std::atomic<int> wrong{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 4; ++c)
    clients.emplace_back([&, c] {
      THttpClient client(Server->Port());
      for (int k = 0; k < 20; ++k) {
        const std::string p = std::to_string(c * 100 + k);
        if (client.Get("/own.trvs?p=" + p).Body != p + "=" + p + "\r\n") ++wrong;
      }
    });
  for (auto& t : clients) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Eight connections of one session, each writing its own variable a
// hundred times while reading the others': nothing is lost or torn.
TEST_F(trvs_http, OneSessionManyConnections) {
  Site.Write("htdocs/w.trvs",
             "<% if GetParam('n') <> '' then SetSessionVar('v' + GetParam('n'), GetParam('k'));"
             " if GetParam('keep') <> '' then SetSessionVar('keep', GetParam('keep'));"
             " for i := 0 to 7 do Send(GetSessionVar('v' + IntToStr(i)), ',');"
             " Send(GetSessionVar('keep')) %>");
  const std::string cookie = NewSessionCookie("/w.trvs?keep=yes");
  std::atomic<int> wrong{0};
  std::vector<std::thread> writers;
  for (int n = 0; n < 8; ++n)
    writers.emplace_back([&, n] {
      THttpClient client(Server->Port());
      client.AddHeader(cookie);
      for (int k = 0; k < 100; ++k) {
        std::string body = client.Get("/w.trvs?n=" + std::to_string(n) + "&k=" + std::to_string(k)).Body;
        // Its own variable holds what it just wrote; the list still ends
        // with the line written first.
        std::vector<std::string> fields;
        for (size_t from = 0, to; (to = body.find(',', from)) != std::string::npos; from = to + 1)
          fields.push_back(body.substr(from, to - from));
        if (fields.size() != 8 || fields[n] != std::to_string(k) || !body.ends_with(",yes\r\n")) ++wrong;
      }
    });
  for (auto& t : writers) t.join();
  EXPECT_EQ(wrong.load(), 0);
  THttpClient client(Server->Port());
  client.AddHeader(cookie);
  EXPECT_EQ(client.Get("/w.trvs").Body, "99,99,99,99,99,99,99,99,yes\r\n");
}

constexpr const char* kRunaway = "<p>A</p><% while true do; %><p>B</p>";

TEST_F(trvs_http, ARunawayPageEndsAtTheTimeoutWithItsMessageLogged) {
  Restart("", "[trvs]\nTimeout=1\n");
  auto started = std::chrono::steady_clock::now();
  THttpReply r = Serve("loop.trvs", kRunaway);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, "<p>A</p>");
  EXPECT_NE(Server->ErrorLog().find("Script page /loop.trvs: RUNTIME ERROR: The timeout interval of 1 second(s) "
                                    "elapsed!"),
            std::string::npos)
      << Server->ErrorLog();
  EXPECT_EQ(Serve("ok.trvs", "<%= 1 + 1 %>").Body, "2\r\n") << "the instance serves again";
}

TEST_F(trvs_http, APageThatDoublesATextStopsAtTheMemoryCap) {
  Restart("", "[trvs]\nMaxMemory=1\n");
  THttpReply r = Serve("grow.trvs", "<p>A</p><% s := 'ab'; while true do s := s + s %><p>B</p>");
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, "<p>A</p>");
  EXPECT_NE(Server->ErrorLog().find("Script page /grow.trvs: RUNTIME ERROR: Memory limit of 1048576 bytes exceeded"),
            std::string::npos)
      << Server->ErrorLog();
}

// Without a time-out, pages that never end are asked to stop once the stop's
// grace period is over, so the server still stops in time.
TEST_F(trvs_http, StoppingTheServerEndsRunawayPagesAfterTheGracePeriod) {
  Restart("StopTimeout=1\n");
  Site.Write("htdocs/loop.trvs", kRunaway);
  std::vector<std::future<THttpReply>> clients;
  for (int c = 0; c < 4; ++c)
    clients.push_back(std::async(std::launch::async, [&] { return THttpClient(Server->Port()).Get("/loop.trvs"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto started = std::chrono::steady_clock::now();
  Server->Stop();
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, std::chrono::seconds(1));
  EXPECT_LT(took, std::chrono::milliseconds(2500));
  for (auto& c : clients) {
    THttpReply r = c.get();
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "<p>A</p>");
  }
  std::string log = Server->ErrorLog();
  EXPECT_NE(log.find("4 request(s) still running after StopTimeout; asking them to stop"), std::string::npos) << log;
  EXPECT_NE(log.find("Script page /loop.trvs: RUNTIME ERROR: Script stopped."), std::string::npos) << log;
  EXPECT_EQ(log.find("still running when the server stopped"), std::string::npos) << log;
}

// The demo site's script page: greeting, visit counter, table, failure.
TEST_F(trvs_http, DemoPage) {
  std::ifstream in(SourceDir() + "/examples/site/htdocs/hello.trvs", std::ios::binary);
  Site.Write("htdocs/hello.trvs", std::string(std::istreambuf_iterator<char>(in), {}));
  THttpClient browser(Server->Port());
  browser.KeepCookies();
  std::string first = browser.Get("/hello.trvs?name=%3Cb%3EAda").Body;
  EXPECT_NE(first.find("<h1>Hello, &lt;b&gt;Ada!</h1>"), std::string::npos) << first;
  EXPECT_NE(first.find("<strong>1</strong> time\n"), std::string::npos) << first;
  EXPECT_NE(first.find("<tr><td>6</td><td>36</td><td>216</td></tr>"), std::string::npos) << first;
  EXPECT_NE(first.find("</html>"), std::string::npos);
  std::string second = browser.Get("/hello.trvs").Body;
  EXPECT_NE(second.find("<h1>Hello, stranger!</h1>"), std::string::npos) << second;
  EXPECT_NE(second.find("<strong>2</strong> times\n"), std::string::npos) << second;
  std::string failed = browser.Get("/hello.trvs?fail=1").Body;
  EXPECT_TRUE(failed.ends_with("<p>Twelve divided by zero is ")) << failed;
}

}  // namespace
}  // namespace tarvel::testing
