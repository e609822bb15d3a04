// Plain files, folders and the document root's boundary, through a real
// client against the real engine.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <map>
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

// A file served once is recognised by a stat the next time; a file moved
// out of the root with a link left in its place, or a link to another file
// of the same size and time, must not pass for it.
TEST_F(core_StaticFiles, AFileReplacedByALinkOutOfTheRootIsNotServedAgain) {
  Serve();
  THttpClient client = Client();
  const char* targets[] = {"/page.html", "/sub/page.probe"};
  for (const char* target : targets) {
    for (bool moved : {true, false}) {
      const std::string name = std::string("htdocs") + target;
      const std::string path = Site.Path() + name;
      const std::string outside = Site.Path() + "moved-" + (moved ? "1" : "2");
      Site.Write(name, "the page ");
      Site.Write(outside.substr(Site.Path().size()), "elsewhere");  // the same size
      const timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);  // settled: kept in memory
      ASSERT_EQ(utimensat(AT_FDCWD, outside.c_str(), old, 0), 0);
      for (int i = 0; i < 3; ++i) ASSERT_EQ(client.Get(target).Status, 200) << target;
      if (moved) ASSERT_EQ(std::rename(path.c_str(), outside.c_str()), 0);
      else ASSERT_EQ(std::remove(path.c_str()), 0);
      ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0);
      THttpReply reply = client.Get(target);
      EXPECT_EQ(reply.Status, 404) << target << (moved ? " moved out" : " replaced") << ": " << reply.Body;
      ASSERT_EQ(std::remove(path.c_str()), 0);
    }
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

namespace tarvel::testing {
namespace {

// The same answers whether the file comes from memory or from its descriptor.
class core_StaticValidators : public SiteFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(core_StaticValidators, ConditionalAndRangeRequestsGetTheirAnswers) {
  Serve(GetParam());
  const std::string all = AllBytes();  // 512 bytes
  THttpReply plain = Client().Get("/data.bin");
  const std::string tag = plain.Header("etag"), modified = plain.Header("last-modified");
  ASSERT_EQ(tag.front(), '"');
  ASSERT_EQ(modified.substr(modified.size() - 4), " GMT");
  EXPECT_EQ(plain.Header("accept-ranges"), "bytes");
  struct {
    std::string Header;
    long Status;
    std::string Body;
    std::string Range;  // Content-Range
  } cases[] = {
      {"If-None-Match: " + tag, 304, "", ""},
      {"If-None-Match: \"other\", W/" + tag, 304, "", ""},
      {"If-None-Match: \"other\"", 200, all, ""},
      {"If-Modified-Since: " + modified, 304, "", ""},
      {"If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT", 200, all, ""},
      {"If-Modified-Since: yesterday", 200, all, ""},
      {"Range: bytes=0-9", 206, all.substr(0, 10), "bytes 0-9/512"},
      {"Range: bytes=500-", 206, all.substr(500), "bytes 500-511/512"},
      {"Range: bytes=-5", 206, all.substr(507), "bytes 507-511/512"},
      {"Range: bytes=510-9999", 206, all.substr(510), "bytes 510-511/512"},
      {"Range: bytes=512-", 416, "", "bytes */512"},
      {"Range: bytes=0-1,5-6", 200, all, ""},  // several ranges: the whole file
      {"Range: lines=1-2", 200, all, ""},
      {"Range: bytes=9-1", 200, all, ""},
  };
  for (const auto& c : cases) {
    THttpClient client = Client();
    client.AddHeader(c.Header);
    THttpReply reply = client.Get("/data.bin");
    EXPECT_EQ(reply.Status, c.Status) << c.Header;
    if (c.Status != 416) EXPECT_EQ(reply.Body, c.Body) << c.Header;
    EXPECT_EQ(reply.Header("content-range"), c.Range) << c.Header;
    if (c.Status == 304) EXPECT_EQ(reply.Header("etag"), tag) << c.Header;
  }
  THttpClient other = Client();
  other.AddHeader("Range: bytes=0-9");
  other.AddHeader("If-Range: \"another version\"");
  EXPECT_EQ(other.Get("/data.bin").Body, all) << "If-Range for another version sends the whole file";
}

// A file kept in memory is answered with one response made for all the
// requests that find it: the same connection again, another one and HEAD
// get what the first request got, which is what a file sent from disk gets.
TEST_P(core_StaticValidators, WholeFileAnswersCarryTheSameHeadersEveryTime) {
  Serve(GetParam());
  auto withoutDate = [](THttpReply Reply) {
    EXPECT_EQ(Reply.HeaderCount("date"), 1u);
    Reply.Headers.erase("date");
    return Reply.Headers;
  };
  THttpClient client = Client();
  THttpReply first = client.Get("/data.bin");
  const std::multimap<std::string, std::string> expected = {
      {"accept-ranges", "bytes"}, {"content-length", "512"}, {"content-type", "application/x-probe-data"},
      {"etag", first.Header("etag")}, {"last-modified", first.Header("last-modified")}};
  EXPECT_EQ(withoutDate(first), expected);
  EXPECT_EQ(withoutDate(client.Get("/data.bin")), expected) << "the same connection again";
  THttpReply other = Client().Get("/data.bin");
  EXPECT_EQ(other.Body, AllBytes());
  EXPECT_EQ(withoutDate(other), expected) << "another connection";
  THttpReply head = Client().Head("/data.bin");
  EXPECT_EQ(head.Body, "");
  EXPECT_EQ(withoutDate(head), expected) << "HEAD";
}

INSTANTIATE_TEST_SUITE_P(Files, core_StaticValidators,
                         ::testing::Values("SmallFileSize=65536\n", "SmallFileSize=0\n"),
                         [](const auto& Info) { return Info.index == 0 ? "FromMemory" : "FromDisk"; });

TEST_F(core_StaticFiles, AChangedFileIsServedAnewAndGetsANewTag) {
  Serve();
  THttpClient client = Client();
  THttpReply before = client.Get("/page.html");
  ASSERT_EQ(before.Body, "<p>page</p>");
  // Replaced as deployments do it: same size, a new file moved into place.
  Site.Write("htdocs/page.html.new", "<p>next</p>");
  ASSERT_EQ(std::rename((Site.Path() + "htdocs/page.html.new").c_str(), (Site.Path() + "htdocs/page.html").c_str()), 0);
  THttpReply after = client.Get("/page.html");
  EXPECT_EQ(after.Body, "<p>next</p>");
  EXPECT_NE(after.Header("etag"), before.Header("etag"));
  // Written in place, longer.
  Site.Write("htdocs/page.html", "<p>third version</p>");
  EXPECT_EQ(client.Get("/page.html").Body, "<p>third version</p>");
}

// A file rewritten within one tick of the file system's clock keeps its
// size and time stamp; while it is that fresh, no kept copy stands in for
// it, neither for a static file nor for a page handed to an extension.
TEST_F(core_StaticFiles, AFileRewrittenWithinOneTickIsNotTakenForItsKeptCopy) {
  Serve();
  THttpClient client = Client();
  struct {
    const char* File;
    const char* Target;
    const char* Next;  // as long as the file's first version
    const char* Shown;
  } cases[] = {
      {"htdocs/page.html", "/page.html", "<p>edit</p>", "<p>edit</p>"},
      {"htdocs/sub/page.probe", "/sub/page.probe", "probe edit", "Content=probe edit"},
  };
  for (const auto& c : cases) {
    const std::string path = Site.Path() + c.File;
    struct stat first {};
    ASSERT_EQ(stat(path.c_str(), &first), 0);
    ASSERT_EQ(client.Get(c.Target).Status, 200);
    ASSERT_EQ(client.Get(c.Target).Status, 200);  // would be answered from the kept copy
    Site.Write(c.File, c.Next);
    const timespec times[2] = {first.st_atim, first.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    THttpReply after = client.Get(c.Target);
    EXPECT_NE(after.Body.find(c.Shown), std::string::npos) << c.Target << ": " << after.Body;
  }
}

}  // namespace
}  // namespace tarvel::testing
