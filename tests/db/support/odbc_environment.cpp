/*
 * Makes SQLite databases with the sqlite3 tool and describes them to the ODBC driver manager, by
 * connection string or by data source. CreateShopDatabase chains the steps: the data folder, the
 * database filled from the lookup SQL, then a private odbc.ini that names it.
 */
#include "tests/db/support/odbc_environment.h"

#include <cstdlib>

#include "tests/db/support/test_folder.h"

namespace tarvel::testing {

void CreateSqliteDatabase(const std::string& File, const std::string& SqlFile) {
  // With -bail the tool stops at the first failing statement and exits nonzero, which
  // RunShellOrThrow raises.
  RunShellOrThrow("sqlite3 -bail " + ShellQuote(File) + " < " + ShellQuote(SqlFile));
}

// NoCreat: a wrong path must fail, not connect to a new empty database.
std::string SqliteConnectString(const std::string& File) {
  return "Driver=SQLite3;Database=" + File + ";NoCreat=1";
}

std::string SqliteDataSource(std::string_view Name, const std::string& File) {
  return "[" + std::string(Name) + "]\nDriver=SQLite3\nDatabase=" + File + "\nNoCreat=1\n";
}

void UsePrivateOdbcIni(std::string_view DataSources) {
  static TestFolder folder("tarvel-odbcini");
  folder.Write("odbcinst.ini",
               "[SQLite3]\nDriver=libsqlite3odbc.so\nDontDLClose=1\n\n[PostgreSQL]\nDriver=psqlodbca.so\nDontDLClose=1\n");
  folder.Write("odbc.ini", DataSources);
  setenv("ODBCSYSINI", folder.Path().c_str(), 1);
  setenv("ODBCINI", folder.Path("odbc.ini").c_str(), 1);
}

void CreateShopDatabase(const std::string& Root) {
  // sqlite3 creates the file but not its folder.
  RunShellOrThrow("mkdir -p " + ShellQuote(Root + "/data"));
  std::string file = Root + "/data/shop.db";
  CreateSqliteDatabase(file, LookupFixtureSql());
  UsePrivateOdbcIni(SqliteDataSource("shop", file));
}

}  // namespace tarvel::testing
