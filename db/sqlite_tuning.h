// SQLite, as the SQLite ODBC driver runs it inside this process.
#pragma once

namespace tarvel::odbc {

// Sets SQLite up before any driver starts it. Where SQLite is not
// installed, nothing happens.
//
// Its memory statistics go off: with them on, every allocation of every
// SQLite connection in the process goes through one global mutex, and
// pages querying a SQLite database on many workers at once spent most of
// their time waiting for it. The statistics only serve
// sqlite3_memory_used and a soft heap limit, which nothing here sets.
//
// It runs multi-threaded rather than serialized: a connection takes no
// mutex of its own on each call (two for every column of every row read,
// a tenth of a page's time), since it serves one thread at a time; every
// connection here belongs to one dispatch module instance, and
// TConnection::TUse refuses a second thread's call. Code of an extension
// library that shares a SQLite connection of its own between threads must
// open it with SQLITE_OPEN_FULLMUTEX.
void TuneEmbeddedSqlite();

}  // namespace tarvel::odbc
