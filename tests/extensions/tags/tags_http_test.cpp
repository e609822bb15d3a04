// TRVTags behind the real core engine: template pages requested over HTTP
// on loopback, the way a browser gets them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/core_contract/entry_points.h"
#include "rtl/date_time.h"
#include "rtl/platform/dynlib.h"
#include "unreadable_file.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// Status stays 0 when no usable answer came back, so a failed Get also fails the status check of
// its caller. Headers keeps the status line in front and stops before the blank line.
struct THttpAnswer {
  int Status = 0;
  std::string Headers;
  std::string Body;
};

// A file that cannot be opened reads as an empty string, because the iterator of a failed stream
// equals the end iterator at once.
std::string ReadFile(const fs::path& Name) {
  std::ifstream in(Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One GET on a fresh connection, read until the server closes it.
THttpAnswer Get(int Port, const std::string& Path) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(Port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  THttpAnswer answer;
  // ADD_FAILURE records the failure and goes on. The fatal ASSERT macros need a void function, and
  // this one has to return an answer.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    ADD_FAILURE() << "cannot connect to port " << Port;
    return answer;
  }
  // Without "Connection: close" the server could keep the connection open, and the recv loop
  // below, which ends only at end of stream or on an error, would wait.
  std::string request = "GET " + Path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  std::string raw;
  char buf[4096];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) raw.append(buf, static_cast<size_t>(n));
  close(fd);
  size_t split = raw.find("\r\n\r\n");
  // The prefix is nine characters long, so the status digits start at offset 9: atoi on "200 OK"
  // stops at the space and gives 200. An answer shorter than the prefix simply compares unequal.
  if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || split == std::string::npos) {
    ADD_FAILURE() << "not an HTTP answer: " << raw;
    return answer;
  }
  answer.Status = std::atoi(raw.c_str() + 9);
  answer.Headers = raw.substr(0, split);
  answer.Body = raw.substr(split + 4);
  return answer;
}

// A server root in a temporary folder, served by the core engine loaded
// into this process. The process works in the server root, so INCLUDE
// names are taken from there.
class tags_http : public ::testing::Test {
protected:
  // The folders and httpd.conf have to exist before InitTarvel runs. Port=0 lets the system pick a
  // free port, which is then read back from the error log. LogLevel=7 lets through the debug
  // entries that a later test searches for. A failed ASSERT here skips the test body, but TearDown
  // still runs.
  void SetUp() override {
    Root = fs::temp_directory_path() / ("tags_http_" + std::to_string(getpid()));
    fs::create_directories(Root / "conf");
    fs::create_directories(Root / "htdocs/inc");
    fs::create_directories(Root / "logs");
    std::ofstream(Root / "conf/httpd.conf") << "[Server]\nListen=127.0.0.1\nPort=0\n"
                                               "DocumentRoot=htdocs\nLogLevel=7\n"
                                               "[Extensions]\n.tpl=TRVTags\n";
    SavedFolder = fs::current_path();
    fs::current_path(Root);
    setenv("TARVEL_ROOT", Root.c_str(), 1);
    Core = DynLib(std::string(std::getenv("TARVEL_BUILD_DIR")) + "/lib/tarvel/TarvelCore.so");
    ASSERT_TRUE(Core.Function<TInitTarvel>("InitTarvel")(512)) << ErrorLog();
    Core.Function<TStartTarvel>("StartTarvel")();
    std::string log = ErrorLog();
    const std::string listening = "Listening on http://127.0.0.1:";
    size_t at = log.find(listening);
    ASSERT_NE(at, std::string::npos) << log;
    Port = std::atoi(log.c_str() + at + listening.size());
  }

  void TearDown() override {
    // The core may never have been loaded if SetUp failed early. Otherwise the engine is stopped
    // and finished before Unload, since its code is gone from the process afterwards.
    if (Core.Loaded()) {
      Core.Function<TStopTarvel>("StopTarvel")();
      Core.Function<TDoneTarvel>("DoneTarvel")();
      Core.Unload();
    }
    // The working folder is moved out of Root before Root is deleted. The error_code overload
    // keeps a failed clean-up from throwing.
    fs::current_path(SavedFolder);
    std::error_code ec;
    fs::remove_all(Root, ec);
  }

  // The temporary stream is closed at the end of the statement, so the whole text is on disk
  // before a request asks for it. The folder must already exist.
  void Write(const std::string& Name, const std::string& Text) {
    std::ofstream(Root / Name, std::ios::binary) << Text;
  }
  std::string ErrorLog() { return ReadFile(Root / "logs/error.log"); }

  // The page made from Text, served as htdocs/Name.
  THttpAnswer Serve(const std::string& Name, const std::string& Text) {
    Write("htdocs/" + Name, Text);
    return Get(Port, "/" + Name);
  }

  fs::path Root;
  fs::path SavedFolder;
  DynLib Core;
  int Port = 0;
};

TEST_F(tags_http, TemplatePageIsServed) {
  Write("htdocs/inc/part.txt", "line one\nline <#two>\n");
  // The date is taken before and after the request, and either one is accepted, so a run across
  // midnight still passes.
  std::string before = DateToStr(Date());
  THttpAnswer a = Serve("page.tpl",
                        "<html><#date >|<#SQRT VALUE=2>|<#ArcTanH VALUE=1>|<#SET n=x x=5>"
                        "<#GETVAR NAME=:n>|<#UpperCase VALUE=abc>|<#INCLUDE NAME=htdocs/inc/part.txt>"
                        "|<#IF x>|<#nosuch></html>");
  EXPECT_EQ(a.Status, 200);
  EXPECT_NE(a.Headers.find("Content-Type: text/html"), std::string::npos) << a.Headers;
  // SET stores "x" in n and 5 in x and prints nothing; NAME=:n then resolves through n to x and
  // prints 5. The included text gets CR LF line ends, but its own tag is left as it stands. IF x
  // and the unknown tag print nothing, which leaves the bars around them with no text between.
  const std::string rest =
      "|1.4142135623731|1.1E4932|5|ABC|line one\r\nline <#two>\r\n||</html>\r\n";
  size_t bar = a.Body.find('|');
  ASSERT_NE(bar, std::string::npos) << a.Body;
  EXPECT_EQ(a.Body.substr(0, 6), "<html>");
  // The server runs in this process, with the same regional settings.
  std::string date = a.Body.substr(6, bar - 6), after = DateToStr(Date());
  EXPECT_TRUE(date == before || date == after) << date;
  EXPECT_EQ(a.Body.substr(bar), rest);
}

// NEWVAR leaves an existing variable alone: the second page asks for "second" and still prints
// "first". This relies on requests made one after another reaching the same module instance.
TEST_F(tags_http, VariablesSurviveToNextRequestOnSameInstance) {
  EXPECT_EQ(Serve("set.tpl", "<#NEWVAR NAME=visit VALUE=first>").Body, "\r\n");
  EXPECT_EQ(Serve("get.tpl", "<#NEWVAR NAME=visit VALUE=second><#visit>").Body, "first\r\n");
  EXPECT_EQ(Get(Port, "/get.tpl").Body, "first\r\n");
}

TEST_F(tags_http, BadDayDateGivesErrorPage) {
  THttpAnswer a = Serve("day.tpl", "<#DAY DATE=notadate>");
  EXPECT_EQ(a.Status, 500);
  EXPECT_EQ(a.Body, "Error while server module executed");
  EXPECT_NE(ErrorLog().find(" [debug]  'notadate' is not a valid date"), std::string::npos) << ErrorLog();
  // The instance that failed serves the next page.
  EXPECT_EQ(Serve("ok.tpl", "<#SQR VALUE=12>").Body, "144\r\n");
}

// The text before the failing tag must not reach the client: the error body replaces the whole
// page. The name may be relative, as the process works in Root, and the log repeats it as the page
// gave it.
TEST_F(tags_http, UnreadableIncludeGivesErrorPage) {
  Write("htdocs/inc/locked.txt", "secret");
  std::optional<std::string> name = UnreadableFile("htdocs/inc/locked.txt");
  if (!name) GTEST_SKIP() << "no file here that this user cannot read";
  THttpAnswer a = Serve("inc.tpl", "before <#INCLUDE NAME=" + *name + "> after");
  EXPECT_EQ(a.Status, 500);
  EXPECT_EQ(a.Body, "Error while server module executed");
  EXPECT_NE(ErrorLog().find("Cannot open file " + *name), std::string::npos) << ErrorLog();
}

}  // namespace
}  // namespace tarvel
