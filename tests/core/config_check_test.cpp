// The configuration checker against a table of broken configurations, each
// with the one problem it must report, and against the demo site.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/config_check.h"
#include "core/config_keys.h"
#include "tests/config/temp_file.h"
#include "tests/support/build_paths.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// Lays out a small site around the configuration under test, so that a reported problem stems from
// the text a test passes and not from a missing folder. Check writes the text and runs the checker
// on it; Report joins the formatted problems into one string that the tests search.
class core_ConfigCheck : public ::testing::Test {
protected:
  void SetUp() override {
    // The closing slash matters: the tests build paths by plain joining, as in Root +
    // "conf/httpd.conf".
    Root = Folder.Path("site") + "/";
    Modules = Folder.Path("modules") + "/";
    for (const char* name : {"site/conf", "site/htdocs/errors", "modules"}) fs::create_directories(Folder.Path(name));
    // The only library in the module folder, so a row that names TRVTags finds none.
    Folder.Write("modules/trvs.so", "");
    Folder.Write("site/htdocs/errors/404.html", "gone");
    // Readable but no real certificate. The row that gives it as both Certificate and Key
    // therefore gets past the missing-file checks and fails where the two are tried together.
    Folder.Write("site/conf/site.crt", "certificate");
  }
  // Replaces the whole file each time, so one test can check several configurations without traces
  // of the one before.
  std::vector<TConfigProblem> Check(const std::string& Text) {
    Folder.Write("site/conf/httpd.conf", Text);
    return CheckConfiguration(Root, Modules);
  }
  std::string Report(const std::vector<TConfigProblem>& Problems) {
    std::string text;
    for (const TConfigProblem& problem : Problems) text += FormatProblem(problem) + "\n";
    return text;
  }

  testing::TempFolder Folder;
  std::string Root, Modules;
};

TEST_F(core_ConfigCheck, EachBrokenValueIsReportedWithItsLocation) {
  // Reported is only a part of the expected line. Several rows stop before the end of the message,
  // and two leave out the severity, which HasErrors covers. Nobody can create folders below /proc,
  // so the ErrorLog row fails even for root. PasswordFile shows "(hidden)" in place of its value.
  struct {
    const char* Text;
    const char* Reported;
  } cases[] = {
      {"[Server]\nPort=http\n", "error: [Server] Port=http: not a whole number"},
      {"[Server]\nPort=70000\n", "error: [Server] Port=70000: allowed are 0 to 65535"},
      {"[Server]\nLogLevel=9\n", "error: [Server] LogLevel=9: allowed are 0 to 7"},
      {"[Server]\nMaxHeaderSize=10\n", "error: [Server] MaxHeaderSize=10: allowed are 64 to 1048576"},
      {"[Server]\nLogFormat=xml\n", "error: [Server] LogFormat=xml: allowed are combined|json"},
      {"[Server]\nTrustedProxies=proxy.example\n", "error: [Server] TrustedProxies=proxy.example: \"proxy.example\""},
      {"[Server]\nWorkerThreads=0\n", "error: [Server] WorkerThreads=0: allowed are 1 to 4096"},
      {"[Server]\nListen=300.1.1.1.1\n", "error: [Server] Listen=300.1.1.1.1: not an address"},
      {"[Server]\nDocumentRoot=missing\n", "error: [Server] DocumentRoot=missing: no folder "},
      {"[Server]\nErrorLog=/proc/none/deeper/error.log\n", "[Server] ErrorLog=/proc/none/deeper/error.log: its folder"},
      {"[Extensions]\ntrvs=trvs\n", "error: [Extensions] trvs=trvs: a suffix starts with \".\""},
      {"[Extensions]\n.tpl=TRVTags\n", "error: [Extensions] .tpl=TRVTags: no library "},
      {"[Locations]\nlookup/=trvs\n", "error: [Locations] lookup/=trvs: a location starts with \"/\""},
      {"[Locations]\n/x/=lib/trvs.so\n", "[Locations] /x/=lib/trvs.so: a library is named without folder"},
      {"[Limits]\ntrvs=many\n", "error: [Limits] trvs=many: not a whole number"},
      {"[Users]\nUserFile=conf/nobody\n", "error: [Users] UserFile=conf/nobody: cannot read the file "},
      {"[Users]\nLoginPath=login\n", "error: [Users] LoginPath=login: a path starts with \"/\""},
      {"[Users]\nMaxFailures=-1\n", "error: [Users] MaxFailures=-1: allowed are 0 to"},
      {"[Sessions]\nMaxSessions=lots\n", "error: [Sessions] MaxSessions=lots: not a whole number"},
      {"[Sessions]\nStore=disk\n", "error: [Sessions] Store=disk: allowed are memory|redis"},
      {"[Sessions]\nRedis=unix:redis.sock\n", "error: [Sessions] Redis=unix:redis.sock: a socket is named by its"},
      {"[Sessions]\nPasswordFile=conf/none\n", "error: [Sessions] PasswordFile=(hidden): cannot read the file"},
      {"[trvs]\nHideSource=yes\n", "error: [trvs] HideSource=yes: allowed are 0 and 1"},
      {"[TLS]\nCertificate=conf/site.crt\n", "error: [TLS] Key=: both Certificate and Key are needed"},
      {"[TLS]\nCertificate=conf/site.crt\nKey=conf/none.key\n", "error: [TLS] Key=conf/none.key: cannot read"},
      {"[TLS]\nCertificate=conf/site.crt\nKey=conf/site.crt\n",
       "error: [TLS] Certificate=conf/site.crt: the certificate and key cannot serve together"},
      {"[Status]\nLocation=/s\nAllow=127.0.0.1, 10.0.0.0/33\n", "error: [Status] Allow=127.0.0.1, 10.0.0.0/33: \"10.0.0.0/33\""},
      {"[ErrorPages]\n200=/errors/404.html\n", "error: [ErrorPages] 200=/errors/404.html: a status code from 400"},
      {"[ErrorPages]\n404=/errors/none.html\n", "error: [ErrorPages] 404=/errors/none.html: no file "},
  };
  for (const auto& c : cases) {
    std::vector<TConfigProblem> problems = Check(c.Text);
    std::string report = Report(problems);
    EXPECT_TRUE(HasErrors(problems)) << c.Text;
    // The location starts with the full path of the configuration file, followed by section and
    // key.
    EXPECT_NE(report.find(Root + "conf/httpd.conf: " ), std::string::npos) << report;
    EXPECT_NE(report.find(c.Reported), std::string::npos) << c.Text << "gave:\n" << report;
  }
}

TEST_F(core_ConfigCheck, EveryProblemIsReportedNotOnlyTheFirst) {
  // Two values that are no numbers and a path without its leading "/" make three problems. The
  // exact count also shows that no bad value causes a second, follow-up report.
  std::vector<TConfigProblem> problems = Check("[Server]\nPort=x\nLogLevel=x\n[Users]\nLoginPath=x\n");
  EXPECT_EQ(problems.size(), 3u) << Report(problems);
}

TEST_F(core_ConfigCheck, UnknownNamesAndRepeatsAreWarningsOnly) {
  // Four warnings are due: the second Port, Colour, the section Shop and Passwort. Open gets no
  // line of its own because its section is unknown already, and [ODBC] accepts a key of any name.
  std::vector<TConfigProblem> problems =
      Check("[Server]\nPort=8080\nPort=9090\nColour=blue\n[Shop]\nOpen=1\n[ODBC]\nAnything=goes\n"
            "[Oracle]\nPassword=s3cret\nPasswort=x\n");
  std::string report = Report(problems);
  EXPECT_FALSE(HasErrors(problems)) << report;
  EXPECT_NE(report.find("warning: [Server] Port=9090: given again; the first value counts"), std::string::npos);
  EXPECT_NE(report.find("warning: [Server] Colour=blue: unknown key"), std::string::npos);
  EXPECT_NE(report.find("warning: [Shop] unknown section"), std::string::npos);
  // The misspelt key is unknown, yet its value is hidden, unlike the value of Colour, which is
  // shown.
  EXPECT_NE(report.find("warning: [Oracle] Passwort=(hidden): unknown key"), std::string::npos) << report;
  // The secret stands under a correct key, so it must not turn up in any line of the report.
  EXPECT_EQ(report.find("s3cret"), std::string::npos);
  EXPECT_EQ(problems.size(), 4u) << report;

  // The reader keeps a section's last occurrence only, so the first Port is never read.
  problems = Check("[Server]\nPort=x\n[server]\nPort=8080\n");
  // Section names match regardless of case, so [server] replaces [Server]. Port=x would be an
  // error if it were still read.
  report = Report(problems);
  EXPECT_FALSE(HasErrors(problems)) << report;
  EXPECT_NE(report.find("warning: [server] section given again; only its last occurrence is read"), std::string::npos)
      << report;
}

TEST_F(core_ConfigCheck, TheUsersFileIsReadAsTheServerReadsIt) {
  Folder.Write("site/conf/users", "# notes are fine\nalice:plaintext\n");
  std::vector<TConfigProblem> problems = Check("[Users]\nUserFile=conf/users\n");
  std::string report = Report(problems);
  EXPECT_FALSE(HasErrors(problems)) << "the server starts without that user";
  // The location is the users file itself, not the httpd.conf that names it.
  EXPECT_NE(report.find(Root + "conf/users: warning: Password file " + Root + "conf/users line 2"), std::string::npos)
      << report;
  EXPECT_EQ(report.find("plaintext"), std::string::npos) << "a password is never shown";
}

TEST_F(core_ConfigCheck, AMissingFileIsAnErrorAndALogFolderThatCanBeMadeIsFine) {
  // No folder "elsewhere" is created, so there is no configuration to read.
  EXPECT_TRUE(HasErrors(CheckConfiguration(Root + "elsewhere/", Modules)));
  // SetUp makes no logs folder, so this passes only if a folder that can still be created is
  // accepted.
  EXPECT_FALSE(HasErrors(Check("[Server]\nErrorLog=logs/error.log\nAccessLog=-\n")));
}

TEST_F(core_ConfigCheck, TheDemoSiteIsClean) {
  // Uses the libraries of the build tree, so they must be built before this test can pass.
  std::vector<TConfigProblem> problems =
      CheckConfiguration(testing::SourceDir() + "/examples/site/", testing::BuildDir() + "/lib/tarvel/");
  // Stricter than HasErrors: a mere warning about the demo site fails the test too.
  EXPECT_TRUE(problems.empty()) << Report(problems);
}

// Every key the checker knows is described in the reference and present,
// at least as a comment, in the configuration that installations start with.
TEST(core_ConfigKeys, TheReferenceAndTheShippedFileNameEveryKey) {
  // A file that cannot be opened gives an empty string. The two ASSERT_FALSE checks below turn
  // that into one clear failure instead of one for every key.
  auto read = [](const std::string& Name) {
    std::ifstream in(testing::SourceDir() + Name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::string reference = read("/docs/configuration.md");
  std::string shipped = read("/packaging/conf/httpd.conf");
  ASSERT_FALSE(reference.empty());
  ASSERT_FALSE(shipped.empty());
  // The checker's own table drives the loop, so a key added there fails this test until both files
  // name it.
  for (const TSectionRule& section : KnownSections()) {
    std::string name(section.Name);
    EXPECT_NE(reference.find("## [" + name + "]"), std::string::npos) << name;
    EXPECT_NE(shipped.find("[" + name + "]"), std::string::npos) << name;
    for (const TKeyRule& key : section.Keys) {
      std::string k(key.Key);
      // Looks for the key as the first or a later cell of a table row, in backquotes.
      EXPECT_NE(reference.find("| `" + k + "` |"), std::string::npos) << name << " " << k;
      // Starting at the line break keeps a key from being found as the tail of a longer one. A key
      // that is commented out with ";" counts as present.
      bool inShipped =
          shipped.find("\n" + k + "=") != std::string::npos || shipped.find("\n;" + k + "=") != std::string::npos;
      EXPECT_TRUE(inShipped) << name << " " << k;
    }
  }
}

}  // namespace
}  // namespace tarvel
