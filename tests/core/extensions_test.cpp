// Requests routed to extension libraries: what the engine puts into the
// records, sessions, credentials, and failures of the extension.
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "rtl/strings.h"
#include "tests/support/gate.h"
#include "tests/core/site_fixture.h"
#include "tests/support/build_paths.h"

namespace tarvel::testing {
namespace {

// The probe's echo as a name=value list.
TStringList Echoed(const THttpReply& Reply) {
  // Turns each line of the body into an entry, so that Values("Document") returns what follows
  // "Document=".
  TStringList lines;
  lines.SetText(Reply.Body);
  return lines;
}

using core_Extensions = SiteFixture;

TEST_F(core_Extensions, TheRecordsCarryWhatTheExtensionsExpect) {
  Serve("", "[Limits]\nCoreProbe=7\n");
  THttpClient client = Client();
  THttpReply byLocation = client.Get("/probe/echo");
  ASSERT_EQ(byLocation.Status, 200);
  TStringList echo = Echoed(byLocation);
  // The prefix is cut from /probe/echo but the leading slash stays. A suffix route, checked
  // further down, passes the full path.
  EXPECT_EQ(echo.Values("Document"), "/echo") << "the path below the location's prefix";
  EXPECT_EQ(echo.Values("ServerRoot"), Site.Path());
  EXPECT_EQ(echo.Values("DocumentRoot"), Site.Path() + "htdocs/");
  EXPECT_EQ(echo.Values("Command"), "GET");
  EXPECT_EQ(echo.Values("Content"), "") << "a location without a file";
  EXPECT_EQ(echo.Values("ContentType"), "text/html");
  EXPECT_EQ(echo.Values("MaxConnections"), "7") << "[Limits] reaches SetMaxConnections";
  // The probe writes its echo before it sets its own type, so the echo shows text/html while the
  // header shows text/plain.
  EXPECT_EQ(byLocation.Header("content-type"), "text/plain") << "the extension's type is sent";

  TStringList bySuffix = Echoed(client.Get("/sub/page.probe"));
  EXPECT_EQ(bySuffix.Values("Document"), "/sub/page.probe");
  EXPECT_EQ(bySuffix.Values("Content"), "probe page");
  // The length of "probe page", which the engine has read from the file before the extension runs.
  EXPECT_EQ(bySuffix.Values("ContentLength"), "10");
  EXPECT_EQ(bySuffix.Values("ContentType"), "application/octet-stream");
}

TEST_F(core_Extensions, ALocationWinsOverASuffixAndMissingFilesNeverReachASuffixRoute) {
  // The file lies below the /probe/ location, so the extension gets its content while the location
  // still decides who answers.
  Site.Write("htdocs/probe/real.html", "a real file");
  Serve();
  THttpClient client = Client();
  TStringList echo = Echoed(client.Get("/probe/real.html"));
  EXPECT_EQ(echo.Values("Content"), "a real file");
  EXPECT_EQ(echo.Values("ContentType"), "text/html");
  THttpReply missing = client.Get("/sub/missing.probe");
  EXPECT_EQ(missing.Status, 404);
  // The echo would contain "Document=", so its absence shows that the engine gave the 404 itself.
  EXPECT_EQ(missing.Body.find("Document="), std::string::npos) << "the extension was called";
}

TEST_F(core_Extensions, ParamsComeFromTheQueryThenTheUrlEncodedBody) {
  Serve();
  THttpClient client = Client();
  TStringList query = Echoed(client.Get("/probe/echo?a=1&b=x%20y+z&a=2&flag&e=%26%3D"));
  // Pairs are split before they are decoded, so %26%3D ends up as the value "&=" and does not
  // start a new pair. Repeated names keep their order, a bare name gets an empty value, and the
  // quotes around b come from CommaText because of the spaces.
  EXPECT_EQ(query.Values("Params"), "a=1,\"b=x y z\",a=2,flag=,e=&=");
  // Long enough to show that a large body is read to its end.
  std::string longValue(10000, 'v');
  TStringList post = Echoed(client.Post("/probe/echo?q=1", "p=hello+world&amp=%26&long=" + longValue));
  EXPECT_EQ(post.Values("Command"), "POST");
  EXPECT_EQ(post.Values("Params"), "q=1,\"p=hello world\",amp=&,long=" + longValue);
  TStringList other = Echoed(client.Post("/probe/echo", "{\"p\":1}", "application/json"));
  EXPECT_EQ(other.Values("Params"), "") << "only url-encoded bodies are parsed";
}

TEST_F(core_Extensions, EachClientKeepsOneSessionAcrossRequests) {
  Serve();
  THttpClient first = Client(), second = Client();
  first.KeepCookies();
  second.KeepCookies();
  THttpReply opening = first.Get("/probe/count");
  EXPECT_EQ(opening.Body, "1");
  ASSERT_EQ(opening.HeaderCount("set-cookie"), 1u);
  std::string cookie = opening.Header("set-cookie");
  // That is 14 characters for "TarvelSession=", 32 for the id and 32 for the attributes that
  // follow it.
  ASSERT_EQ(cookie.size(), 14u + 32u + 32u) << cookie;
  EXPECT_EQ(cookie.substr(0, 14), "TarvelSession=");
  // The id runs from position 14 to 45, so the first character that is no lower-case hex digit is
  // the ";" at 46.
  EXPECT_EQ(cookie.find_first_not_of("0123456789abcdef", 14), 46u) << cookie;
  EXPECT_EQ(cookie.substr(46), "; Path=/; HttpOnly; SameSite=Lax");
  THttpReply again = first.Get("/probe/count");
  EXPECT_EQ(again.Body, "2");
  EXPECT_EQ(again.HeaderCount("set-cookie"), 0u);
  EXPECT_EQ(second.Get("/probe/count").Body, "1");
  // The second client's request came in between, so 3 shows that the two counts do not mix.
  EXPECT_EQ(first.Get("/probe/count").Body, "3");

  THttpClient stranger = Client();
  // The id has the right form but was never issued. The server must make up a new one and not
  // adopt what the client sent.
  stranger.AddHeader("Cookie: TarvelSession=0123456789abcdef0123456789abcdef");
  THttpReply fresh = stranger.Get("/probe/count");
  EXPECT_EQ(fresh.Body, "1") << "an unknown id gets a fresh session";
  EXPECT_EQ(fresh.Header("set-cookie").find("0123456789abcdef0123456789abcdef"), std::string::npos);
}

// A request that writes nothing to its session leaves nothing behind: no
// cookie, and nothing stored (a later request with no cookie starts at 1).
// Past MaxSessions the least recently used session goes, with one warning.
TEST_F(core_Extensions, SessionsAreKeptOnlyOnceWrittenAndUpToTheirLimit) {
  Serve("", "[Sessions]\nMaxSessions=2\n");
  EXPECT_EQ(Client().Get("/probe/echo").HeaderCount("set-cookie"), 0u);
  std::vector<std::unique_ptr<THttpClient>> browsers;
  for (int i = 0; i < 3; ++i) {
    browsers.push_back(std::make_unique<THttpClient>(Server->Port()));
    browsers.back()->KeepCookies();
    EXPECT_EQ(browsers.back()->Get("/probe/count").Body, "1") << i;
  }
  // The order matters. Storing the third session dropped browser 0's, and asking for browser 0
  // first would open a new one and push out browser 1's before it is checked.
  EXPECT_EQ(browsers[2]->Get("/probe/count").Body, "2");
  EXPECT_EQ(browsers[1]->Get("/probe/count").Body, "2");
  EXPECT_EQ(browsers[0]->Get("/probe/count").Body, "1") << "the least recently used session was dropped";
  std::string log = Server->ErrorLog();
  EXPECT_NE(log.find("[warn]   Sessions: MaxSessions=2 reached; the least recently used sessions are dropped"),
            std::string::npos)
      << log;
  // First and last match are the same, so the line stands there once, although sessions were
  // dropped twice: for browser 2 and again when browser 0 came back.
  EXPECT_EQ(log.find("MaxSessions=2 reached"), log.rfind("MaxSessions=2 reached")) << "warned once";
}

// Failed logins are logged with the address and the name; past MaxFailures
// the address's credentials are ignored, right ones included.
TEST_F(core_Extensions, FailedLoginsAreLoggedAndLockTheAddressOut) {
  Serve("", "MaxFailures=2\nLockoutSeconds=60\n");  // continues [Users]
  // Every attempt uses a new client, so the failures can add up only by address.
  auto login = [&](const char* User, const char* Password) {
    THttpClient client = Client();
    client.SetCredentials(User, Password);
    return client.Get("/login").Status;
  };
  EXPECT_EQ(login("alice", "wonderland"), 302);
  EXPECT_EQ(login("alice", "wrong"), 401);
  EXPECT_EQ(login("mallory\r\nforged", "x"), 401);
  // The same credentials gave 302 at the start, so only the lockout explains the 401.
  EXPECT_EQ(login("alice", "wonderland"), 401) << "locked out";
  std::string log = Server->ErrorLog();
  EXPECT_NE(log.find("[warn]   Failed login for user \"alice\" from 127.0.0.1"), std::string::npos) << log;
  EXPECT_NE(log.find("[warn]   Failed login for user \"mallory??forged\" from 127.0.0.1"), std::string::npos) << log;
  EXPECT_NE(log.find("[warn]   Logins from 127.0.0.1 locked out for 60 s after 2 failures"), std::string::npos) << log;
}

TEST_F(core_Extensions, OnlyVerifiedCredentialsGiveAnIdentity) {
  Serve();
  struct {
    const char* User;
    const char* Password;
    const char* Identity;
  } cases[] = {
      {"alice", "wonderland", "alice"},  // sha-crypt
      {"bob", "builder", "bob"},         // yescrypt
      {"carol", "secret", "carol"},      // bcrypt
      {"alice", "Wonderland", ""},       {"nobody", "wonderland", ""},
      {"plain", "secret", ""},           // a plain-text line is refused
      {"", "", ""},
  };
  for (const auto& c : cases) {
    THttpClient client = Client();
    // The last row sends no credentials at all, as opposed to wrong ones.
    if (*c.User) client.SetCredentials(c.User, c.Password);
    EXPECT_EQ(Echoed(client.Get("/probe/echo")).Values("Identity"), c.Identity) << c.User << ":" << c.Password;
    THttpReply secret = client.Get("/private/secret.html");
    // Without an identity the protected page gives 403 and an empty body. Wrong credentials get
    // the same answer here as none; only the login path asks with 401.
    EXPECT_EQ(secret.Status, *c.Identity ? 200 : 403) << c.User;
    EXPECT_EQ(secret.Body, *c.Identity ? "top secret" : "") << c.User;
  }
  EXPECT_NE(Server->ErrorLog().find("Password file " + Site.Path() + "conf/users line 5: "), std::string::npos)
      << Server->ErrorLog();
}

TEST_F(core_Extensions, TheLoginPathAsksForCredentialsAndRedirectsOnceTheyAreGood) {
  Serve();
  THttpClient anonymous = Client();
  THttpReply challenge = anonymous.Get("/login");
  EXPECT_EQ(challenge.Status, 401);
  EXPECT_EQ(challenge.Header("www-authenticate"), "Basic realm=\"Tarvel\"");
  THttpClient wrong = Client();
  wrong.SetCredentials("alice", "nope");
  EXPECT_EQ(wrong.Get("/login").Status, 401);
  THttpClient right = Client();
  right.SetCredentials("alice", "wonderland");
  THttpReply redirect = right.Get("/login");
  EXPECT_EQ(redirect.Status, 302);
  EXPECT_EQ(redirect.Header("location"), "/");
}

TEST_F(core_Extensions, AnythingThrownOutOfAnExtensionIs500AndServingGoesOn) {
  Serve();
  THttpClient client = Client();
  THttpReply thrown = client.Get("/probe/throw");
  EXPECT_EQ(thrown.Status, 500);
  EXPECT_EQ(thrown.Body, "Internal Server Error");
  // The log names the path below the location's prefix, just as the extension saw it.
  EXPECT_NE(Server->ErrorLog().find("[error]  Extension CoreProbe on /throw: an error of unknown type"),
            std::string::npos)
      << Server->ErrorLog();
  // The same client is served again, so the failure ended neither the extension nor the server.
  EXPECT_EQ(client.Get("/probe/echo").Status, 200);
  EXPECT_EQ(Client().Get("/page.html").Status, 200);
}

TEST_F(core_Extensions, AFailureTheBrokerAnswersLeavesOneErrorLineAtTheDefaultLevel) {
  // Comes before the LogLevel=7 that Configure writes, and of two equal keys the first counts.
  Serve("LogLevel=6");
  EXPECT_EQ(Client().Get("/probe/fail?x=1").Status, 500);
  std::string log = Server->ErrorLog();
  size_t errors = 0;  // the site's password file has an error line of its own
  // The search starts at the first error line of an extension, which skips the password file's
  // line, and then counts each "[error]" after it. A second report of the same failure would give
  // 2.
  for (size_t at = log.find("[error]  Extension"); at != std::string::npos; at = log.find("[error]", at + 1)) ++errors;
  EXPECT_EQ(errors, 1u) << log;
  EXPECT_NE(log.find("[error]  Extension CoreProbe on /fail answered 500: probe failed on purpose\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("[debug]"), std::string::npos) << "the extension's own line stays at its level";
}

TEST_F(core_Extensions, APoolErrorOfTheRequestFilterKindIs500) {
  Serve("", "[Limits]\nCoreProbe=1\n");
  Gate gate;
  // Occupies the only instance the limit allows from another thread, until the gate opens.
  auto held = std::async(std::launch::async, [&] { return Client().Get("/probe/echo?" + gate.Param()); });
  // Without this wait the second request could arrive first and take the instance itself.
  ASSERT_TRUE(gate.WaitEntered());
  THttpReply refused = Client().Get("/probe/echo");
  // Must come before held.get(), which would otherwise wait for a request that cannot finish.
  gate.Open();
  EXPECT_EQ(held.get().Status, 200);
  EXPECT_EQ(refused.Status, 500);
  EXPECT_NE(Server->ErrorLog().find("Too many active connections"), std::string::npos);
  // Shows that the instance went back to the pool after the held request.
  EXPECT_EQ(Client().Get("/probe/echo").Status, 200);
}

TEST_F(core_Extensions, ALibraryBuiltForAnotherVersionIsRefusedNamingBothVersions) {
  Site.Link("lib/CoreProbeOld.so", TestModule("CoreProbeOld"));
  Serve("", "[Locations]\n/old/=CoreProbeOld\n");
  EXPECT_EQ(Client().Get("/old/x").Status, 500);
  EXPECT_EQ(Client().Get("/sub/page.probe").Status, 200) << "the libraries of this version serve on";
  std::string log = Server->ErrorLog();
  // The part about TARVEL_0.0.0 is the dynamic loader's message for a symbol version it cannot
  // find; the last part gives the server's own version next to it.
  for (const char* part : {"[error]  Extension library CoreProbeOld not available: ", "CoreProbeOld.so",
                           "version `TARVEL_0.0.0' not found", "(this server is version "})
    EXPECT_NE(log.find(part), std::string::npos) << part << " in\n" << log;
}

TEST_F(core_Extensions, AnUnloadableLibraryGives500) {
  // The server starts in spite of the missing library, and only requests to its location fail.
  Serve("", "[Locations]\n/gone/=NoSuchLibrary\n");
  EXPECT_EQ(Client().Get("/gone/x").Status, 500);
  EXPECT_NE(Server->ErrorLog().find("Extension library NoSuchLibrary not available"), std::string::npos);
}

}  // namespace
}  // namespace tarvel::testing
