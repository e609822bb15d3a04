/*
 * Checks how the server's configuration file is turned into settings: defaults, explicit values,
 * refused values and a missing file. Each test writes its text to conf/httpd.conf below a folder
 * of its own and loads that folder. The loader reports problems by throwing, and a helper turns
 * the exception into its message so that a table of bad inputs can be compared with the expected
 * wording. The folder is created before each test and removed after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/server_config.h"
#include "rtl/exception.h"

namespace tarvel {
namespace {

class core_ServerConfig : public ::testing::Test {
protected:
  // The conf folder must exist before Load writes to it, because an ofstream creates a file but no
  // folders.
  void SetUp() override { std::filesystem::create_directories(Root + "conf"); }
  void TearDown() override { std::filesystem::remove_all(Root); }
  TServerConfig Load(const std::string& Text) {
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the loader opens it.
    std::ofstream(Root + "conf/httpd.conf") << Text;
    return LoadServerConfig(Root);
  }
  // Gives the message of the refusal, or "(loaded)" when the text was accepted, which then matches
  // none of the expected messages.
  std::string Failure(const std::string& Text) {
    try {
      Load(Text);
      return "(loaded)";
    } catch (const Exception& e) {
      return e.Message;
    }
  }

  // One folder per test process, since ctest runs tests side by side.
  std::string Root = ::testing::TempDir() + "core_server_config_" + std::to_string(getpid()) + "/";
};

TEST_F(core_ServerConfig, AnEmptyFileGivesTheDefaults) {
  TServerConfig config = Load("");
  EXPECT_EQ(config.Listen, "127.0.0.1");
  EXPECT_EQ(config.Port, 8080);
  // Default paths are placed below the folder that was loaded, not below the working directory.
  EXPECT_EQ(config.DocumentRoot, Root + "htdocs");
  EXPECT_EQ(config.DirectoryIndex, (std::vector<std::string>{"index.html", "index.trvs", "index.tpl"}));
  EXPECT_EQ(config.ErrorLog, Root + "logs/error.log");
  EXPECT_EQ(config.AccessLog, Root + "logs/access.log");
  EXPECT_EQ(config.LogLevel, 6);
  EXPECT_EQ(config.SessionTimeout, 1200);
  EXPECT_EQ(config.MaxURILength, 256);
  EXPECT_EQ(config.MaxHeaderSize, 8190);
  EXPECT_EQ(config.MaxHeaders, 100);
  EXPECT_EQ(config.MaxBodySize, 1048576);
  EXPECT_EQ(config.HeaderTimeout, 20);
  EXPECT_EQ(config.KeepAliveTimeout, 5);
  EXPECT_EQ(config.MaxConnections, 10000);
  EXPECT_EQ(config.MaxConnectionsPerIP, 64);
  EXPECT_EQ(config.UserFile, "");
  EXPECT_EQ(config.LoginPath, "/login");
}

TEST_F(core_ServerConfig, EverySectionIsRead) {
  TServerConfig config = Load(
      "[Server]\nListen = ::1\nPort=0\nDocumentRoot=/srv/www\nDirectoryIndex=home.tpl, default.htm\n"
      "ErrorLog=-\nAccessLog=\nLogLevel=3\n"
      "[Extensions]\n.TRVS=trvs\n.tpl = TRVTags\n"
      "[Locations]\n/lookup/=trvODBC\n"
      "[Limits]\ntrvODBC=4\n"
      "[MIME]\n.Foo=application/x-foo\n"
      "[Users]\nUserFile=conf/users\nLoginPath=/signin\n");
  EXPECT_EQ(config.Listen, "::1");
  EXPECT_EQ(config.Port, 0);
  EXPECT_EQ(config.DocumentRoot, "/srv/www");
  EXPECT_EQ(config.DirectoryIndex, (std::vector<std::string>{"home.tpl", "default.htm"}));
  EXPECT_EQ(config.ErrorLog, "-");
  // An AccessLog that is present but empty stays empty, while one that is absent gets the default
  // path.
  EXPECT_EQ(config.AccessLog, "");
  EXPECT_EQ(config.LogLevel, 3);
  // Suffixes are put in lower case and the blanks around "=" dropped, but the library's name keeps
  // its case. The pairs stay in the order of the file.
  EXPECT_EQ(config.Extensions, (TNameValuePairs{{".trvs", "trvs"}, {".tpl", "TRVTags"}}));
  EXPECT_EQ(config.Locations, (TNameValuePairs{{"/lookup/", "trvODBC"}}));
  EXPECT_EQ(config.Limits.at("trvODBC"), 4);
  EXPECT_EQ(config.MimeTypes, (TNameValuePairs{{".foo", "application/x-foo"}}));
  // A relative path is joined to the root, whereas the absolute DocumentRoot above is kept as
  // written.
  EXPECT_EQ(config.UserFile, Root + "conf/users");
  EXPECT_EQ(config.LoginPath, "/signin");
}

TEST_F(core_ServerConfig, ValuesThatMakeNoSenseAreRefusedByName) {
  struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"[Server]\nPort=-1", "Invalid value \"-1\" for [Server] Port: allowed are 0 to 65535"},
      {"[Server]\nMaxBodySize=1MB", "Invalid value \"1MB\" for [Server] MaxBodySize: not a whole number"},
      {"[Server]\nHeaderTimeout=0", "Invalid value \"0\" for [Server] HeaderTimeout: allowed are 1 to 86400"},
      {"[Extensions]\ntrvs=trvs", "Invalid value \"trvs\" for [Extensions] trvs: a suffix starts with \".\""},
      {"[Locations]\nlookup/=trvODBC", "for [Locations] lookup/: a location starts with \"/\""},
      {"[Locations]\n/x/=../evil", "for [Locations] /x/: a library is named without folder or suffix"},
      {"[Locations]\n/x/=", "for [Locations] /x/: a library is named without folder or suffix"},
      {"[Limits]\ntrvs=many", "Invalid value \"many\" for [Limits] trvs: not a whole number"},
      {"[Users]\nLoginPath=login", "for [Users] LoginPath: a path starts with \"/\""},
  };
  // Searching instead of comparing lets some rows give only the tail of the message, without the
  // quoted value.
  for (const auto& c : cases) EXPECT_NE(Failure(c.Text).find(c.Message), std::string::npos) << c.Text;
}

TEST_F(core_ServerConfig, AMissingFileIsAnError) {
  // This first load succeeds, which shows that the later failure comes from removing the file and
  // not from the folder.
  EXPECT_EQ(Failure("ignored").substr(0, 8), "(loaded)");
  std::remove((Root + "conf/httpd.conf").c_str());
  try {
    LoadServerConfig(Root);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message, "Cannot open file " + Root + "conf/httpd.conf");
  }
}

}  // namespace
}  // namespace tarvel
