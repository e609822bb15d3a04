// SIGHUP and SIGUSR1 sent to a process serving a site: the configuration is
// read again (or kept when it is broken) and the logs are reopened.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <regex>
#include <thread>

#include "tests/core/site_fixture.h"

namespace tarvel::testing {
namespace {

// The site is served inside the test process, so a signal to its own pid reaches the server. The
// tests share one path: serve, change files or open connections, SignalAndWait, then check. The
// reload runs apart from the test thread, and the log line tells when it is done; checks made
// earlier would race with it.
class core_Reload : public SiteFixture {
protected:
  // Sends Signal to this process and waits for Text in the error log
  // (File, below the site), at its Count-th occurrence.
  bool SignalAndWait(int Signal, const std::string& Text, const std::string& File = "logs/error.log") {
    // Counted before the signal is sent: a line left by an earlier reload is then not enough, and
    // a fast reload is not missed. With one such line in the log, the wait ends at two.
    size_t before = Occurrences(Site.Read(File), Text);
    kill(getpid(), Signal);
    for (int i = 0; i < 500; ++i) {
      if (Occurrences(Site.Read(File), Text) > before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  static size_t Occurrences(const std::string& Text, const std::string& Part) {
    size_t count = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++count;
    return count;
  }
};

TEST_F(core_Reload, AChangedPortIsBoundAndTheOldOneClosed) {
  Serve();
  int oldPort = Server->Port();
  Server->Configure("DirectoryIndex=index.html index.probe\n", kSiteSections);  // a new free port
  ASSERT_TRUE(SignalAndWait(SIGHUP, "Configuration reloaded")) << Server->ErrorLog();
  EXPECT_NE(Server->ErrorLog().find("Listening on http://127.0.0.1:" + std::to_string(Server->Port()) + "/"),
            std::string::npos);
  EXPECT_EQ(Client().Get("/page.html").Status, 200) << "the new port serves";
  EXPECT_EQ(ConnectLoopback(oldPort), -1) << "the old port is closed";
}

TEST_F(core_Reload, ANewlyRoutedLibraryIsLoadedAndTheOthersStay) {
  // Only TrvNoid is routed at the start, so the 404 below shows that the /probe/ route has yet to
  // come with the reload.
  ASSERT_TRUE(Server->Run("", "[Locations]\n/private/=TrvNoid\n")) << Server->ErrorLog();
  EXPECT_EQ(Client().Get("/probe/echo").Status, 404);
  Server->Configure("DirectoryIndex=index.html index.probe\n", kSiteSections);
  ASSERT_TRUE(SignalAndWait(SIGHUP, "Configuration reloaded")) << Server->ErrorLog();
  EXPECT_EQ(Client().Get("/probe/echo").Status, 200);
  std::string log = Server->ErrorLog();
  size_t loaded = log.find("Extension library CoreProbe loaded");
  ASSERT_NE(loaded, std::string::npos) << log;
  // The load must come after the reload began. A missing "Reloading" fails as well, since npos is
  // larger than any position found.
  EXPECT_GT(loaded, log.find("Reloading"));
  EXPECT_EQ(Occurrences(log, "Extension library TrvNoid loaded"), 1u) << log;
}

TEST_F(core_Reload, AChangedUsersFileCountsAndSessionsCarryOver) {
  Serve();
  THttpClient browser = Client();
  browser.KeepCookies();
  EXPECT_EQ(browser.Get("/probe/count").Body, "1");
  // Only the users file changes; httpd.conf is left as it is. The file is replaced whole, so dave
  // can log in afterwards and alice, who is no longer in it, gets 401.
  Site.Write("conf/users", "dave:" + HashPassword("newcomer", "$6$") + "\n");
  ASSERT_TRUE(SignalAndWait(SIGHUP, "Configuration reloaded")) << Server->ErrorLog();
  THttpClient dave = Client(), alice = Client();
  dave.SetCredentials("dave", "newcomer");
  alice.SetCredentials("alice", "wonderland");
  EXPECT_EQ(dave.Get("/login").Status, 302);
  EXPECT_EQ(alice.Get("/login").Status, 401);
  EXPECT_EQ(browser.Get("/probe/count").Body, "2") << "the session lives on";
}

// The sessions live on through a reload, and so does the store that holds
// them: a changed store is only announced.
TEST_F(core_Reload, AChangedSessionStoreWaitsForTheNextStart) {
  Serve();
  THttpClient browser = Client();
  browser.KeepCookies();
  EXPECT_EQ(browser.Get("/probe/count").Body, "1");
  // Appended to the running configuration, so the store is the only change. Had the reload
  // switched stores, the count kept in memory could not go on to 2.
  Site.Write("conf/httpd.conf", Site.Read("conf/httpd.conf") + "[Sessions]\nStore=redis\nRedis=127.0.0.1:1\n");
  ASSERT_TRUE(SignalAndWait(SIGHUP, "Configuration reloaded")) << Server->ErrorLog();
  EXPECT_NE(Server->ErrorLog().find("[warn]   [Sessions] store settings changed; they take effect at the next start"),
            std::string::npos)
      << Server->ErrorLog();
  EXPECT_EQ(browser.Get("/probe/count").Body, "2") << "still in memory, not on the unreachable Redis";
}

TEST_F(core_Reload, AKeepAliveConnectionOpenAtTheReloadIsServedToItsEnd) {
  Serve();
  // A bare socket shows whether the very same connection is answered again after the reload, and
  // when the server closes it.
  int fd = ConnectLoopback(Server->Port());
  ASSERT_GE(fd, 0);
  const std::string request = "GET /page.html HTTP/1.1\r\nHost: x\r\n\r\n";
  std::string received;
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  ASSERT_TRUE(WaitForText(fd, "<p>page</p>", 5000, received));
  ASSERT_TRUE(SignalAndWait(SIGHUP, "Configuration reloaded")) << Server->ErrorLog();
  // Emptied so that the text and headers checked next can only come from the second answer.
  received.clear();
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  EXPECT_TRUE(WaitForText(fd, "<p>page</p>", 5000, received)) << "answered, not cut: " << received;
  EXPECT_NE(received.find("Connection: close"), std::string::npos) << received;
  // The file is kept in memory: its ready response is copied for the header
  // that only this answer has, and the copy keeps the file's own headers.
  EXPECT_NE(received.find("ETag: \""), std::string::npos) << received;
  EXPECT_NE(received.find("Content-Type: text/html"), std::string::npos) << received;
  EXPECT_TRUE(WaitForClose(fd, 5000)) << "and closed after the answer";
  close(fd);
}

TEST_F(core_Reload, StoppingDoesNotWaitForTheOldDaemonsIdleConnections) {
  // Set high so that the connection does not run out by itself: the close seen below is then due
  // to the stop.
  Serve("KeepAliveTimeout=600");
  int fd = ConnectLoopback(Server->Port());
  ASSERT_GE(fd, 0);
  const std::string request = "GET /page.html HTTP/1.1\r\nHost: x\r\n\r\n";
  std::string received;
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  ASSERT_TRUE(WaitForText(fd, "<p>page</p>", 5000, received)) << "the old daemon holds the connection";
  ASSERT_TRUE(SignalAndWait(SIGHUP, "Configuration reloaded")) << Server->ErrorLog();
  // Stop runs on its own thread so that this one can watch the socket while Stop may still be
  // waiting. Called directly, a Stop that waits for idle connections would hold up the test before
  // it could look.
  auto stopping = std::async(std::launch::async, [&] { Server->Stop(); });
  EXPECT_TRUE(WaitForClose(fd, 5000)) << "the idle connection is closed when the server stops";
  stopping.get();
  close(fd);
}

TEST_F(core_Reload, ABrokenFileIsLoggedAndTheRunningConfigurationKept) {
  Serve();
  std::string conf = Site.Read("conf/httpd.conf");
  // Two errors in one file, a value out of range and a route to an unknown library: both must be
  // in the log, so checking goes on after the first. The old text must hold LogLevel=7, or nothing
  // is replaced and the first message never comes.
  Site.Write("conf/httpd.conf", std::regex_replace(conf, std::regex("LogLevel=7"), "LogLevel=9") +
                                    "[Locations]\n/new/=NoSuchLibrary\n");
  ASSERT_TRUE(SignalAndWait(SIGHUP, "Configuration not reloaded")) << Server->ErrorLog();
  std::string log = Server->ErrorLog();
  EXPECT_NE(log.find("[error]  " + Site.Path() + "conf/httpd.conf: error: [Server] LogLevel=9: allowed are 0 to 7"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[Locations] /new/=NoSuchLibrary: no library"), std::string::npos) << log;
  EXPECT_EQ(Client().Get("/page.html").Status, 200);
  EXPECT_EQ(Client().Get("/probe/echo").Status, 200);
}

TEST_F(core_Reload, MovedLogsAreReopenedAndNoLineIsLost) {
  Serve();
  EXPECT_EQ(Client().Get("/page.html?before").Status, 200);
  // A rename leaves the server's open files as they are: until the signal it goes on writing to
  // the moved ones, so ?moved lands in access.log.1.
  std::filesystem::rename(Site.Path() + "logs/access.log", Site.Path() + "logs/access.log.1");
  std::filesystem::rename(Site.Path() + "logs/error.log", Site.Path() + "logs/error.log.1");
  EXPECT_EQ(Client().Get("/page.html?moved").Status, 200);
  // SignalAndWait reads logs/error.log, the name just moved away, so the line it waits for must be
  // in the newly made file.
  ASSERT_TRUE(SignalAndWait(SIGUSR1, "Log files reopened"));
  EXPECT_EQ(Client().Get("/page.html?after").Status, 200);
  std::string rotated = Site.Read("logs/access.log.1"), current = Server->AccessLog();
  EXPECT_NE(rotated.find("GET /page.html?before "), std::string::npos) << rotated;
  EXPECT_NE(rotated.find("GET /page.html?moved "), std::string::npos) << rotated;
  EXPECT_EQ(current.find("?moved"), std::string::npos) << current;
  EXPECT_NE(current.find("GET /page.html?after "), std::string::npos) << current;
  EXPECT_NE(Site.Read("logs/error.log.1").find("Listening on"), std::string::npos);
}

}  // namespace
}  // namespace tarvel::testing
