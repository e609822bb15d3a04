// trvOracle against a PostgreSQL server that the test starts and stops,
// reached through a data source of a private odbc.ini.
#include <gtest/gtest.h>

#include "tests/db/support/lookup_checks.h"
#include "tests/db/support/odbc_environment.h"
#include "tests/db/support/postgres_server.h"

namespace tarvel::testing {
namespace {

// One server for every check: starting one costs more than all the checks.
TEST(PostgreSQL, LookupsAndRefusalsAgainstARealServer) {
  PostgresServer server("shop", LookupFixtureSql());
  LookupExtension extension("trvOracle");  // unloaded (disconnecting) before the server stops
  UsePrivateOdbcIni(server.DataSource("pgshop"));
  extension.WriteConfig("[Oracle]\nDatabase=pgshop\nUserName=postgres\nPassword=tiger\n");

  CheckMatchingLookups(extension);
  EXPECT_EQ(extension.Get("/abc/", {"T=public.ITEMS", "D=TEXT", "I=CODE"}).Body, "Apple basket");
  TLookupAnswer none = extension.Get("/nothing/", {"T=ITEMS", "D=TEXT", "I=CODE"});
  EXPECT_EQ(none.Status, 404);
  EXPECT_EQ(none.Body, kLoadedBody);

  CheckHostileNamesNeverReachTheServer(extension, server);
}

}  // namespace
}  // namespace tarvel::testing
