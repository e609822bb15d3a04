// trvODBC against a PostgreSQL server that the test starts and stops.
#include <gtest/gtest.h>

#include "tests/db/support/lookup_checks.h"
#include "tests/db/support/odbc_environment.h"
#include "tests/db/support/postgres_server.h"

namespace tarvel::testing {
namespace {

// The attributes as [ODBC] lines.
std::string OdbcSection(const std::string& ConnectString) {
  std::string section = "[ODBC]\n" + ConnectString + "\n";
  for (char& c : section)
    if (c == ';') c = '\n';
  return section;
}

// One server for every check: starting one costs more than all the checks.
TEST(PostgreSQL, LookupsRefusalsAndReconnectAgainstARealServer) {
  PostgresServer server("shop", LookupFixtureSql());
  LookupExtension extension("trvODBC");  // unloaded (disconnecting) before the server stops
  UsePrivateOdbcIni(server.DataSource("pgshop"));
  CheckConfigurationReadUntilConnected(extension, "[ODBC]\nDSN=pgshop\nDatabase=nosuchdb\n",
                                       OdbcSection(server.ConnectString()));
  CheckMatchingLookups(extension);
  EXPECT_EQ(extension.Get("/abc/", {"T=shop.public.items", "D=text", "I=code"}).Body,
            "Apple basket");
  TLookupAnswer none = extension.Get("/nothing/", {"T=ITEMS", "D=TEXT", "I=CODE"});
  EXPECT_EQ(none.Status, 404);
  EXPECT_EQ(none.Body, "");

  CheckHostileNamesNeverReachTheServer(extension, server);
}

}  // namespace
}  // namespace tarvel::testing
