// HTTPS with a certificate authority and a server certificate the test
// makes: pages and logins over TLS, old protocols refused, and plain
// requests redirected.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/core/site_fixture.h"

namespace tarvel::testing {
namespace {

class core_Tls : public SiteFixture {
protected:
  void SetUp() override {
    SiteFixture::SetUp();
    std::string tls = Site.Path() + "conf/tls/";
    Site.Write("conf/tls/server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    std::string commands =
        "cd " + tls + " && openssl req -x509" + ec + "-keyout ca.key -out ca.crt -subj /CN=TestCA -days 2" +
        " && openssl req" + ec + "-keyout server.key -out server.csr -subj /CN=localhost" +
        " && openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2"
        " -extfile server.ext -out server.crt";
    ASSERT_EQ(std::system(("(" + commands + ") >/dev/null 2>&1").c_str()), 0) << commands;
    Ca = tls + "ca.crt";
  }
  // Serves the site with HTTPS on a port of its own, plus Lines in [TLS].
  void ServeTls(const std::string& Lines = "") {
    TlsPort = FreePort();
    Serve("", "[TLS]\nCertificate=conf/tls/server.crt\nKey=conf/tls/server.key\nPort=" + std::to_string(TlsPort) +
                  "\n" + Lines);
  }
  // A GET over TLS to the HTTPS port.
  THttpReply TlsGet(const std::string& Target, long MaxVersion = 0) {
    THttpClient client(TlsPort);
    client.UseTls(Ca, MaxVersion);
    return client.Get(Target);
  }

  std::string Ca;
  int TlsPort = 0;
};

TEST_F(core_Tls, PagesAndLoginsWorkOverTlsBesidePlainHttp) {
  ServeTls();
  EXPECT_NE(Server->ErrorLog().find("Listening on https://127.0.0.1:" + std::to_string(TlsPort) + "/"),
            std::string::npos);
  THttpReply page = TlsGet("/page.html");
  EXPECT_EQ(page.Status, 200) << page.Error;
  EXPECT_EQ(page.Body, "<p>page</p>");
  THttpClient alice(TlsPort);
  alice.UseTls(Ca);
  alice.SetCredentials("alice", "wonderland");
  EXPECT_EQ(alice.Get("/login").Status, 302);
  THttpReply echo = alice.Get("/probe/echo");
  EXPECT_NE(echo.Body.find("Identity=alice\n"), std::string::npos) << echo.Body;
  EXPECT_EQ(alice.Get("/private/secret.html").Status, 200);
  EXPECT_EQ(Client().Get("/page.html").Status, 200) << "plain HTTP goes on";

  THttpClient stranger(TlsPort);
  stranger.UseTls(Site.Path() + "conf/tls/server.csr");  // trusts nothing that signed the server
  EXPECT_EQ(stranger.Get("/page.html").Status, 0) << "the certificate is checked, so the test means something";
  EXPECT_EQ(Server->ErrorLog().find("PRIVATE KEY"), std::string::npos);
}

TEST_F(core_Tls, ProtocolsOlderThanTls12AreRefused) {
  ServeTls();
  for (long old : {CURL_SSLVERSION_MAX_TLSv1_0, CURL_SSLVERSION_MAX_TLSv1_1}) {
    THttpReply refused = TlsGet("/page.html", old);
    EXPECT_EQ(refused.Status, 0) << old;
  }
  THttpReply accepted = TlsGet("/page.html", CURL_SSLVERSION_MAX_TLSv1_2);
  EXPECT_EQ(accepted.Status, 200) << "the same client settings work with TLS 1.2: " << accepted.Error;
}

TEST_F(core_Tls, RedirectHttpSendsPlainRequestsToHttps) {
  ServeTls("RedirectHTTP=1\n");
  THttpReply moved = Client().Get("/sub/page.probe?a=1&b=%20");
  EXPECT_EQ(moved.Status, 301);
  EXPECT_EQ(moved.Header("location"),
            "https://127.0.0.1:" + std::to_string(TlsPort) + "/sub/page.probe?a=1&b=%20");
  EXPECT_EQ(TlsGet("/sub/page.probe?a=1").Status, 200) << "nothing is redirected over TLS";
  EXPECT_NE(RawExchange(Server->Port(), "GET /page.html HTTP/1.1\r\nHost: evil\r\n\tx.example\r\nConnection: close\r\n\r\n")
                .find("HTTP/1.1 400"),
            std::string::npos)
      << "a host that is no plain name is not copied into Location";
}

TEST_F(core_Tls, WithoutAPortOfItsOwnTheMainListenerSpeaksHttps) {
  Serve("", "[TLS]\nCertificate=conf/tls/server.crt\nKey=conf/tls/server.key\n");
  THttpClient client(Server->Port());
  client.UseTls(Ca);
  EXPECT_EQ(client.Get("/page.html").Status, 200);
  EXPECT_EQ(Client().Get("/page.html").Status, 0) << "no plain HTTP on it";
}

TEST_F(core_Tls, AReloadWithAKeyThatDoesNotFitKeepsServing) {
  ServeTls();
  Site.Write("conf/tls/server.key", "-----BEGIN PRIVATE KEY-----\nbm90IGEga2V5\n-----END PRIVATE KEY-----\n");
  kill(getpid(), SIGHUP);
  for (int i = 0; i < 500 && Server->ErrorLog().find("Configuration not reloaded") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::string log = Server->ErrorLog();
  EXPECT_NE(log.find("error: [TLS] Certificate=conf/tls/server.crt: the certificate and key cannot serve together"),
            std::string::npos)
      << log;
  EXPECT_EQ(TlsGet("/page.html").Status, 200) << "the credentials already loaded serve on";
}

TEST_F(core_Tls, AKeyThatDoesNotFitStopsTheStart) {
  Site.Write("conf/tls/other.key", "-----BEGIN PRIVATE KEY-----\nbm90IGEga2V5\n-----END PRIVATE KEY-----\n");
  Server->Configure("", std::string(kSiteSections) + "[TLS]\nCertificate=conf/tls/server.crt\nKey=conf/tls/other.key\n");
  ASSERT_TRUE(Server->Init());
  Server->Start();
  EXPECT_NE(Server->ErrorLog().find("The HTTPS daemon could not be started with"), std::string::npos)
      << Server->ErrorLog();
  EXPECT_EQ(Server->ErrorLog().find("bm90IGEga2V5"), std::string::npos);
}

}  // namespace
}  // namespace tarvel::testing
