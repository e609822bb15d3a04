// trvODBC loaded from the build and driven with real records, against the
// SQLite ODBC driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/db/support/lookup_checks.h"
#include "tests/db/support/odbc_environment.h"

namespace tarvel::testing {
namespace {

// $root becomes the server root, so the same text works in each test's own folder.
constexpr std::string_view kDriverConfig =
    "[ODBC]\nDriver=SQLite3\nDatabase=$root/data/shop.db\nNoCreat=1\n";

class SQLite : public ShopLookupTest {
protected:
  SQLite() : ShopLookupTest("trvODBC", kDriverConfig) {}
};

TEST_F(SQLite, LooksUpThroughTheDriverWithoutADataSource) {
  CheckMatchingLookups(Extension);
}

TEST_F(SQLite, LooksUpThroughADataSourceOfAPrivateOdbcIni) {
  // Written before the first lookup, because the extension stops reading the file once it has
  // connected. "shop" is the data source that CreateShopDatabase defines.
  Extension.WriteConfig("[ODBC]\nDSN=shop\n");
  CheckMatchingLookups(Extension);
}

TEST_F(SQLite, NoMatchingRowIs404WithAnEmptyBody) {
  TLookupAnswer answer = Extension.Get("/nothing/", {"T=ITEMS", "D=TEXT", "I=CODE"});
  EXPECT_EQ(answer.Status, 404);
  EXPECT_EQ(answer.StatusText, "Not Found");
  // A lookup that ran and found no row empties the body; a refused name or a failed connection
  // leaves the loaded page, as the tests below check.
  EXPECT_EQ(answer.Body, "");
  EXPECT_EQ(answer.Length, 0);
  EXPECT_TRUE(answer.Log.empty());
}

TEST_F(SQLite, AnEmptyPathLooksUpTheEmptyKey) {
  // The key is the path without its outer slashes: "/abc/" asks for "abc" and "/" for the empty
  // string.
  EXPECT_EQ(Extension.Get("/", {"T=ITEMS", "D=TEXT", "I=CODE"}).Body, "empty key");
}

TEST_F(SQLite, HostileNamesAreRefused) {
  CheckHostileNamesRefused(Extension);
  // "#" starts a comment or is an operator in some ODBC back ends.
  for (const char* d : {"TEXT#", "TEXT#CODE"}) {
    TLookupAnswer answer = Extension.Get("/abc/", {"T=ITEMS", std::string("D=") + d, "I=CODE"});
    EXPECT_EQ(answer.Status, 404) << d;
    // The page still being there tells this 404 from that of a missing row.
    EXPECT_EQ(answer.Body, kLoadedBody) << d;
  }
  // A dot is allowed in the table name; "main" is SQLite's own name for the opened database.
  EXPECT_EQ(Extension.Get("/abc/", {"T=main.ITEMS", "D=TEXT", "I=CODE"}).Body, "Apple basket");
}

TEST_F(SQLite, BrokenConnectionsAre404WithTheBodyLeftAndNothingLogged) {
  // In turn: an unknown driver, a missing file, an unknown data source, no [ODBC] section and an
  // empty file. The missing file fails only because of NoCreat=1; without it the driver would
  // create an empty database and connect.
  for (const char* config : {"[ODBC]\nDriver=NoSuchDriver\nDatabase=x\n",
                             "[ODBC]\nDriver=SQLite3\nDatabase=$root/data/absent.db\nNoCreat=1\n",
                             "[ODBC]\nDSN=nosuchsource\nPWD=s3cret\n", "[Server]\nPort=80\n", ""}) {
    SCOPED_TRACE(config);
    Extension.WriteConfig(config);
    TLookupAnswer answer = Extension.Get("/abc/", {"T=ITEMS", "D=TEXT", "I=CODE"});
    EXPECT_EQ(answer.Status, 404);
    EXPECT_EQ(answer.Body, kLoadedBody);
    EXPECT_TRUE(answer.Log.empty());
  }
}

TEST_F(SQLite, ConfigurationIsReadAgainAfterAFailedConnectAndKeptOnceConnected) {
  // The first text must fail to connect and the second must work.
  CheckConfigurationReadUntilConnected(
      Extension, "[ODBC]\nDriver=SQLite3\nDatabase=$root/data/absent.db\nNoCreat=1\n", kDriverConfig);
}

TEST_F(SQLite, AnUnreadableConfigurationReachesTheBrokerAs500) {
  CheckUnreadableConfigurationIs500(Extension);
}

TEST_F(SQLite, ConcurrentRequestsEachUseTheirOwnInstance) {
  CheckConcurrentLookups(Extension);
}

}  // namespace
}  // namespace tarvel::testing
