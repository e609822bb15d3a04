// [ErrorPages] and LogFormat=json through the real server.
#include "tests/core/site_fixture.h"

namespace tarvel::testing {
namespace {

class core_ErrorPages : public SiteFixture {};

TEST_F(core_ErrorPages, TheCoresOwnErrorsGetTheSitesPages) {
  Site.Write("htdocs/errors/404.html", "<h1>Nothing here</h1>");
  Site.Write("htdocs/errors/405.txt", "Not like that");
  // The page for 414 is configured but never written, which sets up the fallback checked below.
  Serve("", "[ErrorPages]\n404=/errors/404.html\n405=/errors/405.txt\n414=/errors/missing.html\n");
  THttpReply missing = Client().Get("/no/such/page");
  EXPECT_EQ(missing.Status, 404);
  EXPECT_EQ(missing.Body, "<h1>Nothing here</h1>");
  EXPECT_EQ(missing.Header("content-type"), "text/html");
  THttpReply posted = Client().Post("/page.html", "a=1");
  EXPECT_EQ(posted.Status, 405);
  EXPECT_EQ(posted.Body, "Not like that");
  EXPECT_EQ(posted.Header("allow"), "GET, HEAD") << "the answer keeps its headers";

  // With the slash the target has 301 characters, above the 256 allowed.
  THttpReply tooLong = Client().Get("/" + std::string(300, 'x'));
  EXPECT_EQ(tooLong.Status, 414);
  EXPECT_EQ(tooLong.Body, "Request-URI Too Long. 256 Chars max") << "a page that is missing leaves the plain answer";
  EXPECT_NE(Server->ErrorLog().find("Error page /errors/missing.html for 414 not found"), std::string::npos);

  // Without credentials this request is refused by an extension, and the engine must not put its
  // own page over that answer.
  EXPECT_EQ(Client().Get("/private/secret.html").Body.find("Nothing here"), std::string::npos)
      << "an extension's answer is its own";
  // The probe throws an int here, and with no page set for 500 the plain text remains.
  THttpReply failed = Client().Get("/probe/throw");
  EXPECT_EQ(failed.Status, 500);
  EXPECT_EQ(failed.Body, "Internal Server Error") << "no page configured for 500";
}

TEST_F(core_ErrorPages, TheAccessLogCanBeJson) {
  Serve("LogFormat=json");
  THttpClient client = Client();
  client.SetUserAgent("probe \"agent\"");
  EXPECT_EQ(client.Get("/page.html?q=1").Status, 200);
  std::string log = Server->AccessLog();
  // Searching backwards from position 0 can match only at the start of the log.
  EXPECT_EQ(log.rfind("{\"time\":\"", 0), 0u) << log;
  // The time differs on every run, so the comparison resumes at the comma after it. The quotes in
  // the agent's name must arrive escaped.
  EXPECT_NE(log.find(",\"remote\":\"127.0.0.1\",\"user\":null,\"request\":\"GET /page.html?q=1 HTTP/1.1\","
                     "\"status\":200,\"bytes\":11,\"referer\":null,\"user_agent\":\"probe \\\"agent\\\"\"}\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace tarvel::testing
