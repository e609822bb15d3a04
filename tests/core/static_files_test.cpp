// Plain files, folders and the document root's boundary, through a real
// client against the real engine.
#include <string>

#include "tests/core/site_fixture.h"

namespace tarvel::testing {
namespace {

using core_StaticFiles = SiteFixture;

TEST_F(core_StaticFiles, FilesArriveByteForByteWithTheirTypes) {
  Serve();
  THttpClient client = Client();
  struct {
    const char* Target;
    std::string Body;
    const char* Type;
  } cases[] = {
      {"/page.html", "<p>page</p>", "text/html"},
      {"/style.css", "p { color: red }", "text/css"},
      {"/data.bin", AllBytes(), "application/x-probe-data"},  // [MIME] wins
      {"/noext", "plain", "application/octet-stream"},
      {"/inner-link.html", "<p>page</p>", "text/html"},       // links that stay inside
      {"/absolute-inner-link.html", "<p>page</p>", "text/html"},
      {"/PAGE.HTML", "", ""},                                  // names are case-sensitive
  };
  for (const auto& c : cases) {
    THttpReply reply = client.Get(c.Target);
    EXPECT_EQ(reply.Status, c.Body.empty() ? 404 : 200) << c.Target;
    if (c.Body.empty()) continue;
    EXPECT_EQ(reply.Body, c.Body) << c.Target;
    EXPECT_EQ(reply.Header("content-type"), c.Type) << c.Target;
  }
}

TEST_F(core_StaticFiles, MissingFilesAre404AndHeadSendsNoBody) {
  Serve();
  THttpClient client = Client();
  EXPECT_EQ(client.Get("/nothing.html").Status, 404);
  EXPECT_EQ(client.Get("/page.html/").Status, 404);
  THttpReply head = client.Head("/page.html");
  EXPECT_EQ(head.Status, 200);
  EXPECT_EQ(head.Body, "");
  EXPECT_EQ(head.Header("content-length"), "11");
}

TEST_F(core_StaticFiles, FoldersUseTheDirectoryIndex) {
  Serve();
  THttpClient client = Client();
  EXPECT_EQ(client.Get("/").Body, "<h1>home</h1>");
  // The second index name, a file the probe extension handles by suffix.
  THttpReply sub = client.Get("/sub/");
  EXPECT_EQ(sub.Status, 200);
  EXPECT_NE(sub.Body.find("Content=index of sub"), std::string::npos) << sub.Body;
  THttpReply bare = client.Get("/sub?x=1");
  EXPECT_EQ(bare.Status, 301);
  EXPECT_EQ(bare.Header("location"), "/sub/?x=1");
  EXPECT_EQ(client.Get("/empty/").Status, 404);
}

TEST_F(core_StaticFiles, OnlyGetHeadAndPostAreServed) {
  Serve();
  std::string put = RawExchange(Server->Port(), "PUT /page.html HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
                                                "Connection: close\r\n\r\n");
  EXPECT_EQ(put.substr(0, 12), "HTTP/1.1 405") << put;
  EXPECT_NE(put.find("Allow: GET, HEAD, POST"), std::string::npos);
  THttpReply post = Client().Post("/page.html", "a=1");
  EXPECT_EQ(post.Status, 405);
  EXPECT_EQ(post.Header("allow"), "GET, HEAD");
}

TEST_F(core_StaticFiles, RequestTargetsOverTheLimitAre414) {
  Serve();
  THttpClient client = Client();
  std::string target = "/page.html?pad=";
  target += std::string(256 - target.size(), 'x');
  ASSERT_EQ(target.size(), 256u);
  EXPECT_EQ(client.Get(target).Status, 200);
  THttpReply tooLong = client.Get(target + "x");
  EXPECT_EQ(tooLong.Status, 414);
  EXPECT_EQ(tooLong.Body, "Request-URI Too Long. 256 Chars max");
  EXPECT_EQ(client.Get("/page.html").Status, 200) << "the connection is still usable";
}

TEST_F(core_StaticFiles, NothingOutsideTheDocumentRootIsServed) {
  Serve();
  THttpClient client = Client();
  const char* attempts[] = {
      "/../outside.txt",          "/%2e%2e/outside.txt",           "/%2E%2E/outside.txt",
      "/.%2e/outside.txt",        "/sub/../../outside.txt",        "/sub/%2e%2e/%2e%2e/outside.txt",
      "/..%2foutside.txt",        "/%2e%2e%2foutside.txt",         "/sub%2f..%2f..%2foutside.txt",
      "//../outside.txt",         "/./../outside.txt",             "/outer-link.txt",
      "/escape/passwd",           "/escape/hostname",              "/page.html%00.txt",
      "/%2e%2e/conf/httpd.conf",  "/private/../../outside.txt",    "/probe/../../outside.txt",
      "/..\\outside.txt",         "/%252e%252e/outside.txt",       "/sub/..%5c..%5coutside.txt",
      "/relative-outer-link.txt",
  };
  for (const char* target : attempts) {
    THttpReply reply = client.Get(target);
    EXPECT_TRUE(reply.Status == 400 || reply.Status == 404) << target << " gave " << reply.Status;
    EXPECT_EQ(reply.Body.find("outside the document root"), std::string::npos) << target;
    EXPECT_EQ(reply.Body.find("root:"), std::string::npos) << target;
    EXPECT_EQ(reply.Body.find("Port="), std::string::npos) << target;
  }
}

TEST_F(core_StaticFiles, AccessLogLinesUseTheCombinedFormatWithEscapes) {
  Serve();
  THttpClient client = Client();
  client.SetUserAgent("agent \"quoted\" \\ back");
  client.AddHeader("Referer: http://example.test/from");
  client.Get("/page.html?q=1");
  Server->Stop();
  std::string log = Server->AccessLog();
  EXPECT_NE(log.find("127.0.0.1 - - ["), std::string::npos) << log;
  EXPECT_NE(log.find("] \"GET /page.html?q=1 HTTP/1.1\" 200 11 \"http://example.test/from\" "
                     "\"agent \\x22quoted\\x22 \\x5C back\"\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace tarvel::testing
