// trvOracle loaded from the build and driven with real records, reaching
// a SQLite database through a data source of a private odbc.ini.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/db/support/lookup_checks.h"
#include "tests/db/support/odbc_environment.h"

namespace tarvel::testing {
namespace {

// Compared with the whole log entry, so it must match the extension's text exactly.
constexpr std::string_view kEmptyDatabaseLog = "Interbase connect attempt with empty database name";

// The spaces around "=" are deliberate variety: other configurations here have none, and both
// forms must be read.
constexpr std::string_view kConfig = "[Oracle]\nDatabase = shop\nUserName = scott\nPassword = tiger\n";

class SQLite : public ShopLookupTest {
protected:
  SQLite() : ShopLookupTest("trvOracle", kConfig) {}
};

TEST_F(SQLite, LooksUpThroughTheDataSourceTheDatabaseKeyNames) {
  CheckMatchingLookups(Extension);
  EXPECT_EQ(Extension.Get("/abc/", {"T=main.ITEMS", "D=TEXT", "I=CODE"}).Body, "Apple basket");
}

TEST_F(SQLite, NoMatchingRowIs404WithTheLoadedBodyLeft) {
  TLookupAnswer answer = Extension.Get("/nothing/", {"T=ITEMS", "D=TEXT", "I=CODE"});
  EXPECT_EQ(answer.Status, 404);
  // Unlike trvODBC, which empties the body when no row matches, trvOracle leaves the loaded page
  // and its length.
  EXPECT_EQ(answer.Body, kLoadedBody);
  EXPECT_EQ(answer.Length, static_cast<int32_t>(kLoadedBody.size()));
  EXPECT_TRUE(answer.Log.empty());
}

TEST_F(SQLite, HostileNamesAreRefused) {
  CheckHostileNamesRefused(Extension);
  // Two parts, as in main.ITEMS, are accepted; a third is refused.
  TLookupAnswer threeParts = Extension.Get("/abc/", {"T=X.main.ITEMS", "D=TEXT", "I=CODE"});
  EXPECT_EQ(threeParts.Status, 404);
  EXPECT_EQ(threeParts.Body, kLoadedBody);
}

TEST_F(SQLite, AnEmptyDatabaseNameIsLoggedOnEveryRequestUntilTheFileIsFixed) {
  // With room for one active request, a failed request that kept its place would make the next one
  // fail.
  Extension.SetMaxConnections(1);
  // An empty value, a missing key and a missing section must all count as an empty name.
  for (const char* config : {"[Oracle]\nDatabase=\nUserName=scott\n", "[Oracle]\nUserName=scott\n",
                             "[Server]\nPort=80\n"}) {
    Extension.WriteConfig(config);
    for (int attempt = 0; attempt < 2; ++attempt) {
      TLookupAnswer answer = Extension.Get("/abc/", {"T=ITEMS", "D=TEXT", "I=CODE"});
      EXPECT_EQ(answer.Status, 404) << config;
      EXPECT_EQ(answer.Body, kLoadedBody);
      // Exactly one entry on both attempts: the message is neither dropped the second time nor
      // logged twice.
      EXPECT_EQ(answer.Log, std::vector<std::string>{std::string(kEmptyDatabaseLog)});
    }
  }
  // The corrected file takes effect without loading the extension again, as no connection was made
  // so far.
  Extension.WriteConfig(kConfig);
  EXPECT_EQ(Extension.Get("/abc/", {"T=ITEMS", "D=TEXT", "I=CODE"}).Body, "Apple basket");
}

TEST_F(SQLite, AFailedConnectIs404UnloggedAndTheFileIsReadAgain) {
  // The first text names a data source that odbc.ini does not define, so connecting fails; unlike
  // an empty name, this is not logged.
  CheckConfigurationReadUntilConnected(
      Extension, "[Oracle]\nDatabase=nosuchsource\nUserName=scott\nPassword=s3cret\n", kConfig);
}

TEST_F(SQLite, ColumnsThatDoNotConvertToTextAre404) {
  Extension.WriteConfig("[Oracle]\nDatabase=blobs\n");
  std::string sql = Extension.Root.Write("blobs.sql",
                                         "CREATE TABLE PICS (CODE VARCHAR(9), PIC BLOB);"
                                         "INSERT INTO PICS VALUES ('ABC', x'00FF');");
  CreateSqliteDatabase(Extension.Root.Path("data/blobs.db"), sql);
  // Rewrites the odbc.ini shared by the whole process, leaving "blobs" as its only data source, so
  // the configuration has to name it before the first lookup.
  UsePrivateOdbcIni(SqliteDataSource("blobs", Extension.Root.Path("data/blobs.db")));
  TLookupAnswer answer = Extension.Get("/abc/", {"T=PICS", "D=PIC", "I=CODE"});
  EXPECT_EQ(answer.Status, 404);
  EXPECT_EQ(answer.Body, kLoadedBody);
  // Reading the text column of the same row shows that the 404 came from the BLOB column and not
  // from the key or the connection. The lower-case path also finds the row stored as "ABC".
  EXPECT_EQ(Extension.Get("/abc/", {"T=PICS", "D=CODE", "I=CODE"}).Body, "ABC");
}

TEST_F(SQLite, AnUnreadableConfigurationReachesTheBrokerAs500) {
  CheckUnreadableConfigurationIs500(Extension);
}

TEST_F(SQLite, ConcurrentRequestsEachUseTheirOwnInstance) {
  CheckConcurrentLookups(Extension);
}

}  // namespace
}  // namespace tarvel::testing
