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

  // A restarted database breaks the open connection: the request that finds
  // it broken is 404, and the next one reads the configuration (now with an
  // allowlist) and connects again.
  extension.WriteConfig(OdbcSection(server.ConnectString()) + "[Lookups]\nTables=ITEMS\nColumns=TEXT, CODE\n");
  server.Restart();
  EXPECT_EQ(extension.Get("/abc/", {"T=ITEMS", "D=TEXT", "I=CODE"}).Status, 404);
  EXPECT_EQ(extension.Get("/abc/", {"T=ITEMS", "D=TEXT", "I=CODE"}).Body, "Apple basket") << "connected again";
  int secrets = server.LoggedStatementsContaining("SECRETS");
  for (const TLookupNames& outside : std::vector<TLookupNames>{{"SECRETS", "TEXT", "CODE"},
                                                              {"ITEMS", "QTY", "CODE"},
                                                              {"ITEMS", "TEXT", "NOTE"},
                                                              {"pg_catalog.pg_tables", "tablename", "schemaname"}})
    EXPECT_EQ(extension.Get("/abc/", LookupParams(outside)).Status, 404) << outside.T << " " << outside.D;
  EXPECT_EQ(server.LoggedStatementsContaining("SECRETS"), secrets) << "refused before any statement";
}

}  // namespace
}  // namespace tarvel::testing
