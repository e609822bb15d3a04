#include "db/sqlite_tuning.h"

#include <exception>

#include "rtl/platform/dynlib.h"

namespace tarvel::odbc {

namespace {

// The library's name as the driver links it, and sqlite3_config's options
// (a stable part of SQLite's interface).
constexpr const char* kSqliteLibrary = "libsqlite3.so.0";
constexpr int kConfigMultiThread = 2;
constexpr int kConfigMemStatus = 9;

}  // namespace

void TuneEmbeddedSqlite() {
  // Kept loaded for good: unloading could drop the setting before the
  // driver loads the library again.
  static DynLib* const sqlite = [] () -> DynLib* {
    try {
      return new DynLib(kSqliteLibrary);
    } catch (const std::exception&) {
      return nullptr;  // no SQLite here: nothing to tune
    }
  }();
  if (!sqlite) return;
  using TConfig = int (*)(int, ...);
  // Refused (with no harm) once SQLite has started; it has not, as long as
  // this runs before the first connect.
  if (auto config = reinterpret_cast<TConfig>(sqlite->FindSymbol("sqlite3_config"))) {
    config(kConfigMultiThread);
    config(kConfigMemStatus, 0);
  }
}

}  // namespace tarvel::odbc
