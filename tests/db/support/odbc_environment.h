// Test databases reached through the real driver manager: SQLite files
// made with the sqlite3 tool, and data sources defined in a private
// odbc.ini that the driver manager is pointed at for this process.
#pragma once

#include <string>
#include <string_view>

namespace tarvel::testing {

// Creates the SQLite database File from the statements in SqlFile.
void CreateSqliteDatabase(const std::string& File, const std::string& SqlFile);

// The connection string that opens an existing SQLite file without a data source.
std::string SqliteConnectString(const std::string& File);

// Writes odbcinst.ini (the SQLite3 and PostgreSQL drivers) and odbc.ini
// holding DataSources (odbc.ini sections) into a folder of this process,
// and points the driver manager at them through ODBCSYSINI and ODBCINI.
// The driver manager keeps the paths it saw first, so the folder is the
// same for the whole process and a later call rewrites the files in it.
void UsePrivateOdbcIni(std::string_view DataSources);

// An odbc.ini section defining data source Name on a SQLite file.
std::string SqliteDataSource(std::string_view Name, const std::string& File);

// The lookup tests' tables as the SQLite file data/shop.db below the
// folder Root, also reachable as the data source "shop".
void CreateShopDatabase(const std::string& Root);

}  // namespace tarvel::testing
