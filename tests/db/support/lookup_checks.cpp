/*
 * Sends requests through a LookupExtension and compares status, body, length and log. The path
 * carries the key and the parameters carry the names; a found row answers 200 with its text, a
 * refused or failed lookup 404 with the body loaded beforehand, an unreadable configuration 500.
 * The checks share the extension's configuration file and connections, and two of them leave the
 * file changed, so their order matters.
 */
#include "tests/db/support/lookup_checks.h"

#include "tests/db/support/odbc_environment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <future>

namespace tarvel::testing {

namespace {

const TLookupNames kItems{"ITEMS", "TEXT", "CODE"};

void ExpectFound(const TLookupAnswer& Answer, const std::string& Body) {
  EXPECT_EQ(Answer.Status, 200);
  EXPECT_EQ(Answer.StatusText, "OK");
  EXPECT_EQ(Answer.Body, Body);
  EXPECT_EQ(Answer.Length, static_cast<int32_t>(Body.size()));
  EXPECT_TRUE(Answer.Log.empty());
}

}  // namespace

// Only files are prepared here. No request is sent, so a test can still replace the configuration
// before its first lookup.
void ShopLookupTest::SetUp() {
  CreateShopDatabase(Extension.Root.Path());
  Extension.WriteConfig(FConfig);
}

// Nothing is escaped, so hostile names reach the extension exactly as listed.
std::vector<std::string> LookupParams(const TLookupNames& Names) {
  return {"T=" + Names.T, "D=" + Names.D, "I=" + Names.I};
}

// Each entry spoils one name and keeps the other two valid, so a refusal can be put down to that
// name.
std::vector<TLookupNames> HostileNames() {
  // Plain letters throughout, so only the length gives a reason to refuse it.
  std::string longName(129, 'A');
  std::vector<std::string> tables = {
      "ITEMS WHERE 1=1 --", "ITEMS;DELETE FROM ITEMS", "ITEMS'", "\"ITEMS\"", "ITEMS --",
      "ITEMS/**/", "SECRETS,ITEMS", "ITEMS UNION SELECT TEXT, CODE FROM SECRETS", " ITEMS",
      "ITEMS ", "\xC3\x8DTEMS", "ITEMS\n", "A.B.C.D", longName, "(SELECT * FROM SECRETS)",
      "ITEMS%", "*", "[ITEMS]", "`ITEMS`", "ITEMS\tX", ""};
  // The explicit length 6 keeps the zero byte and the X; without it the string would end as TEXT,
  // which is a valid column.
  std::vector<std::string> data = {
      "TEXT,CODE", "*", "(SELECT TEXT FROM SECRETS)", "TEXT FROM SECRETS --", "1", "TEXT||CODE",
      "COUNT(*)", "TEXT'", "TEXT;", "T\xC3\x89XT", std::string("TEXT\0X", 6), longName, ""};
  std::vector<std::string> index = {
      "CODE OR 1=1", "CODE=CODE OR CODE", "CODE --", "CODE;", "CODE/*", "CODE\r\n", "'CODE'",
      "CODE IS NOT NULL OR CODE", "ITEMS.CODE", longName, ""};
  std::vector<TLookupNames> names;
  for (const std::string& t : tables) names.push_back({t, "TEXT", "CODE"});
  for (const std::string& d : data) names.push_back({"ITEMS", d, "CODE"});
  for (const std::string& i : index) names.push_back({"ITEMS", "TEXT", i});
  return names;
}

void CheckMatchingLookups(const LookupExtension& Extension) {
  SCOPED_TRACE("matching lookups");
  ExpectFound(Extension.Get("/abc/", LookupParams(kItems)), "Apple basket");
  ExpectFound(Extension.Get("/abc", {"t=items", "d=text", "i=code"}), "Apple basket");
  // An empty column still counts as found: 200 with an empty body, not the 404 of a missing row.
  ExpectFound(Extension.Get("/abc/", LookupParams({"ITEMS", "NOTE", "CODE"})), "");
  ExpectFound(Extension.Get("/dup/", LookupParams(kItems)), "first");
  ExpectFound(Extension.Get("/o'brien%_x/", LookupParams(kItems)), "quoted key");
  ExpectFound(Extension.Get("/abc/", LookupParams({"ITEMS", "QTY", "CODE"})), "3");
  // As LIKE patterns, ab% and AB_ would cover ABC, and o'brien% would cover o'brien%_x. Compared
  // literally, none of them is a stored key.
  for (const char* wildcard : {"/ab%/", "/o'brien%/", "/o'brien%__/", "/AB_/"}) {
    TLookupAnswer answer = Extension.Get(wildcard, LookupParams(kItems));
    EXPECT_EQ(answer.Status, 404) << wildcard << " matched as a pattern";
  }
  TLookupAnswer missing = Extension.Get("/abc/", LookupParams({"ITEMS", "NOSUCH", "CODE"}));
  EXPECT_EQ(missing.Status, 404);
  EXPECT_EQ(missing.StatusText, "Not Found");
  EXPECT_EQ(missing.Body, kLoadedBody);
  EXPECT_TRUE(missing.Log.empty());
}

void CheckHostileNamesRefused(const LookupExtension& Extension) {
  for (const TLookupNames& names : HostileNames()) {
    SCOPED_TRACE("T=[" + names.T + "] D=[" + names.D + "] I=[" + names.I + "]");
    TLookupAnswer answer = Extension.Get("/abc/", LookupParams(names));
    EXPECT_EQ(answer.Status, 404);
    EXPECT_EQ(answer.Body, kLoadedBody);
    EXPECT_EQ(answer.Length, static_cast<int32_t>(kLoadedBody.size()));
    EXPECT_TRUE(answer.Log.empty());
  }
  TLookupAnswer missingParams = Extension.Get("/abc/", {});
  EXPECT_EQ(missingParams.Status, 404);
  EXPECT_EQ(missingParams.Body, kLoadedBody);
}

void CheckConcurrentLookups(const LookupExtension& Extension) {
  Extension.SetMaxConnections(0);
  std::vector<std::future<int>> workers;
  for (int w = 0; w < 8; ++w)
    workers.push_back(std::async(std::launch::async, [&Extension] {
      int found = 0;
      for (int i = 0; i < 25; ++i)
        found += Extension.Get("/abc/", LookupParams(kItems)).Body == "Apple basket";
      return found;
    }));
  for (auto& worker : workers) EXPECT_EQ(worker.get(), 25);
}

void CheckConfigurationReadUntilConnected(const LookupExtension& Extension,
                                          std::string_view Failing, std::string_view Working) {
  // With a single instance, the connection opened by the second request is the one the third
  // request uses.
  Extension.SetMaxConnections(1);
  Extension.WriteConfig(Failing);
  TLookupAnswer failed = Extension.Get("/abc/", LookupParams(kItems));
  EXPECT_EQ(failed.Status, 404);
  EXPECT_EQ(failed.Body, kLoadedBody);
  EXPECT_TRUE(failed.Log.empty());
  Extension.WriteConfig(Working);
  EXPECT_EQ(Extension.Get("/abc/", LookupParams(kItems)).Body, "Apple basket");
  Extension.WriteConfig(Failing);
  // Reading the file again would give 404 here. The different key shows that a new lookup ran and
  // the previous answer was not repeated.
  EXPECT_EQ(Extension.Get("/dup/", LookupParams(kItems)).Body, "first");
}

void CheckUnreadableConfigurationIs500(const LookupExtension& Extension) {
  std::string config = Extension.Root.Path("conf/httpd.conf");
  // symlink fails if the path exists, so the file goes first. The loop stays behind, so a later
  // check needs a new configuration file.
  unlink(config.c_str());
  ASSERT_EQ(symlink(config.c_str(), config.c_str()), 0);  // a loop: it exists but cannot be opened
  TLookupAnswer answer = Extension.Get("/abc/", LookupParams(kItems));
  EXPECT_EQ(answer.Status, 500);
  EXPECT_EQ(answer.Body, "Error while server module executed");
  EXPECT_EQ(answer.Log, std::vector<std::string>{"Cannot open file " + config});
}

void CheckHostileNamesNeverReachTheServer(const LookupExtension& Extension,
                                          const PostgresServer& Server) {
  // Statements logged earlier are counted first, so a lookup must already have run; only a rise in
  // the counts would show that a hostile name got through.
  int before = Server.LoggedStatementsContaining("SELECT");
  int secrets = Server.LoggedStatementsContaining("SECRETS");  // the fixture's own statements
  // Without statement logging both counts would stay zero and the comparison below would pass
  // without proving anything.
  ASSERT_GT(before, 0) << "the server does not log statements";
  CheckHostileNamesRefused(Extension);
  EXPECT_EQ(Server.LoggedStatementsContaining("SELECT"), before);
  EXPECT_EQ(Server.LoggedStatementsContaining("SECRETS"), secrets);
}

}  // namespace tarvel::testing
