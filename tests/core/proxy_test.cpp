// Behind a reverse proxy: from a trusted proxy, X-Forwarded-For names the
// client that logs, RemoteIP and per-address limits see; from anyone else
// the header is ignored.
#include <future>
#include <string>

#include "rtl/strings.h"
#include "tests/core/site_fixture.h"
#include "tests/support/gate.h"

namespace tarvel::testing {
namespace {

using core_Proxy = SiteFixture;

// A client on Local that names Forwarded as the client it speaks for.
THttpReply Forward(int Port, const std::string& Local, const std::string& Forwarded, const std::string& Target) {
  THttpClient client(Port);
  client.BindLocal(Local);
  if (!Forwarded.empty()) client.AddHeader("X-Forwarded-For: " + Forwarded);
  return client.Get(Target);
}

TEST_F(core_Proxy, TheClientNamedByATrustedProxyIsTheOneSeenAndLogged) {
  Serve("TrustedProxies=127.0.0.1, 10.0.0.0/8\n");
  struct {
    const char* Local;
    const char* Forwarded;
    const char* Client;
  } cases[] = {
      {"127.0.0.1", "203.0.113.9, 198.51.100.7", "198.51.100.7"},  // the rightmost entry: the proxy's own
      {"127.0.0.1", "203.0.113.9, 10.1.2.3", "203.0.113.9"},      // trusted hops are skipped
      {"127.0.0.1", "2001:db8::5", "2001:db8::5"},
      {"127.0.0.1", "198.51.100.7, not-an-address", "127.0.0.1"},  // garbage proves nothing
      {"127.0.0.1", "", "127.0.0.1"},
      {"127.0.0.2", "198.51.100.7", "127.0.0.2"},                  // not a trusted proxy
  };
  for (const auto& c : cases) {
    THttpReply reply = Forward(Server->Port(), c.Local, c.Forwarded, "/probe/echo");
    ASSERT_EQ(reply.Status, 200) << c.Forwarded;
    TStringList echo;
    echo.SetText(reply.Body);
    EXPECT_EQ(echo.Values("RemoteIP"), c.Client) << c.Local << " forwarding " << c.Forwarded;
  }
  EXPECT_EQ(Forward(Server->Port(), "127.0.0.1", "198.51.100.8", "/page.html").Status, 200);
  std::string log = Server->AccessLog();
  for (const char* line : {"\n198.51.100.8 - - [", "\n127.0.0.2 - - ["})
    EXPECT_NE(("\n" + log).find(line), std::string::npos) << line << " in\n" << log;
}

TEST_F(core_Proxy, PerAddressLimitsCountTheForwardedClientsNotTheProxy) {
  Serve("TrustedProxies=127.0.0.1\nMaxConnectionsPerIP=1\n");
  const int port = Server->Port();
  Gate gate;
  auto held = std::async(std::launch::async,
                         [&] { return Forward(port, "127.0.0.1", "198.51.100.7", "/probe/echo?" + gate.Param()); });
  ASSERT_TRUE(gate.WaitEntered());
  // The proxy holds more connections than the limit; its clients are counted.
  EXPECT_EQ(Forward(port, "127.0.0.1", "198.51.100.7", "/page.html").Status, 429);
  EXPECT_EQ(Forward(port, "127.0.0.1", "198.51.100.8", "/page.html").Status, 200);
  // A peer that is no proxy is limited by its connections.
  THttpClient direct(port);
  direct.BindLocal("127.0.0.2");
  EXPECT_EQ(direct.Get("/page.html").Status, 200);  // its connection stays open
  EXPECT_EQ(Forward(port, "127.0.0.2", "", "/page.html").Status, 0) << "a second connection is closed";
  gate.Open();
  EXPECT_EQ(held.get().Status, 200);
  EXPECT_EQ(Forward(port, "127.0.0.1", "198.51.100.7", "/page.html").Status, 200) << "the count went down";
}

}  // namespace
}  // namespace tarvel::testing
