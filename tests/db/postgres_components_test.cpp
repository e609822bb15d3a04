// The database components against a PostgreSQL server started for the test.
#include <gtest/gtest.h>

#include "db/odbc_components.h"
#include "db/oracle_components.h"
#include "tests/config/regional_settings.h"
#include "tests/db/support/odbc_environment.h"
#include "tests/db/support/postgres_server.h"
#include "tests/db/support/test_folder.h"

namespace tarvel::testing {
namespace {

// Reads one row through two component families, an ODBC lookup query given a full connect string
// and an Oracle-style query given a data source name, and compares the text each returns. Both
// reach the same server and table, so differences such as line ends come from the components. The
// private odbc.ini must be in place before the Oracle session logs on.
constexpr std::string_view kTypesSql = R"sql(
CREATE TABLE T (K VARCHAR(20), I INTEGER, BIG NUMERIC(30, 0), F DOUBLE PRECISION,
                N NUMERIC(10, 2), S TEXT, D TIMESTAMP, DAY DATE, B BYTEA, Z VARCHAR(10));
INSERT INTO T VALUES ('row', 42, 123456789012345678901234567890, 2.5, 3.25,
  'a' || chr(10) || 'b' || chr(13) || 'c', '2024-03-04 13:05:06', '2024-03-04', '\x00ff'::bytea, NULL);
)sql";

// One server for every check: starting one costs more than all the checks.
TEST(PostgreSQL, ComponentsReadEveryColumnTypeWithColumnsFoundWithoutRegardToCase) {
  GermanStyleSettings settings;
  TestFolder folder;
  PostgresServer server("types", folder.Write("types.sql", kTypesSql));
  UsePrivateOdbcIni(server.DataSource("pgtypes"));
  TComponent owner(nullptr);

  auto* session = Create<TODBCSession>(&owner);
  auto* database = Create<TODBCDatabase>(&owner);
  database->Session = session;
  database->Params.SetText(server.ConnectString());
  auto* query = Create<TODBCLookupQuery>(&owner);
  query->SetDataBase(database);
  query->SQL = "SELECT * FROM T WHERE K = ?";
  query->Params = {"row"};
  query->Open();
  EXPECT_EQ(query->FieldText("I"), "42");
  // Thirty digits fit neither a 64-bit integer nor a double, so a detour through either would
  // change the text.
  EXPECT_EQ(query->FieldText("big"), "123456789012345678901234567890");
  EXPECT_EQ(query->FieldText("F"), "2,5");
  EXPECT_EQ(query->FieldText("N"), "3,25");
  EXPECT_EQ(query->FieldText("S"), "a\nb\rc");
  EXPECT_EQ(query->FieldText("D"), "04.03.2024 13:05:06");
  EXPECT_EQ(query->FieldText("DAY"), "04.03.2024");
  EXPECT_EQ(query->FieldText("Z"), "");

  auto* oracle = Create<TOracleSession>(&owner);
  auto* oracleQuery = Create<TOracleQuery>(&owner);
  oracleQuery->Session = oracle;
  oracle->LogonDatabase = "pgtypes";
  oracle->LogonUsername = "postgres";
  oracle->LogOn();
  oracleQuery->SQL = query->SQL;
  oracleQuery->Variables = {"row"};
  oracleQuery->Execute();
  // The value read above as a, LF, b, CR, c: here each lone LF or CR comes out as CR LF.
  EXPECT_EQ(oracleQuery->Field("S"), "a\r\nb\r\nc");
  EXPECT_EQ(oracleQuery->Field("BIG"), "123456789012345678901234567890");
  EXPECT_EQ(oracleQuery->Field("N"), "3,25");
  EXPECT_THROW(oracleQuery->Field("B"), EDatabaseError);
  // psqlODBC loses memory on every failed prepared execution; under the
  // sanitizer this shows whether failing lookups still leak.
  for (int i = 0; i < 3; ++i) {
    // Params still holds the key from the first query, so only the unknown column makes this fail.
    query->SQL = "SELECT NOSUCH FROM T WHERE K = ?";
    EXPECT_THROW(query->Open(), EDatabaseError);
  }
  owner.DestroyComponents();
}

}  // namespace
}  // namespace tarvel::testing
