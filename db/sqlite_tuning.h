// SQLite, as the SQLite ODBC driver runs it inside this process.
#pragma once

namespace tarvel::odbc {

// Turns off SQLite's memory statistics before any driver starts SQLite.
// With them on, every allocation of every SQLite connection in the process
// goes through one global mutex, and pages querying a SQLite database on
// many workers at once spent most of their time waiting for it. The
// statistics only serve sqlite3_memory_used and a soft heap limit, which
// nothing here sets. Where SQLite is not installed, nothing happens.
void TuneEmbeddedSqlite();

}  // namespace tarvel::odbc
