#include "db/odbc_connection.h"

#include <memory>
#include <mutex>

#include "db/sqlite_tuning.h"

namespace tarvel::odbc {

// The call takes the length as a 16-bit count.
constexpr size_t kMaxConnectString = 32767;

namespace {

// Never freed: connections may still be closing while the process ends.
THandle* AllocateEnvironment() {
  TuneEmbeddedSqlite();
  std::unique_ptr<THandle> handle(new THandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE));
  Check(SQLSetEnvAttr(handle->Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        SQL_HANDLE_ENV, handle->Get(), "Choosing ODBC 3 behaviour");
  return handle.release();
}

}  // namespace

// One environment for the whole process, as ODBC intends: the driver
// manager writes process-wide state while it allocates an environment, so
// two lookup instances allocating theirs at once raced. A failed allocation
// is tried again at the next connect.
SQLHENV TEnvironment::Handle() {
  static THandle* const shared = AllocateEnvironment();
  return shared->Get();
}

TConnection::TUse::TUse(const TConnection& Connection) : FConnection(Connection) {
  const std::thread::id me = std::this_thread::get_id();
  std::thread::id none;
  FOuter = Connection.FUser.compare_exchange_strong(none, me);
  if (!FOuter && none != me) throw EDatabaseError("The database connection is in use on another thread");
}

TConnection::TUse::~TUse() {
  if (FOuter) FConnection.FUser.store(std::thread::id());
}

TConnection::~TConnection() { Abandon(); }

void TConnection::Abandon() noexcept {
  try {
    Disconnect();
  } catch (const std::exception&) {
    // Going away, or gone already: the driver's complaint changes nothing.
  }
}

void DropIfLost(TConnection& Connection, bool FailureSaysLost) {
  if (Connection.Connected() && (FailureSaysLost || Connection.Dead())) Connection.Abandon();
}

void TConnection::SetAttribute(SQLINTEGER Attribute, SQLULEN Value, const char* Action) {
  TUse use(*this);
  Check(SQLSetConnectAttr(FHandle.Get(), Attribute, reinterpret_cast<SQLPOINTER>(Value), 0),
        SQL_HANDLE_DBC, FHandle.Get(), Action);
}

void TConnection::Connect(const std::string& ConnectString, bool ReadOnly) {
  TUse use(*this);
  if (FConnected) return;
  if (!FHandle) {
    FHandle = THandle(SQL_HANDLE_DBC, FEnvironment.Handle());
  }
  SetAttribute(SQL_ATTR_ODBC_CURSORS, SQL_CUR_USE_DRIVER, "Choosing the driver's cursors");
  SetAttribute(SQL_ATTR_ACCESS_MODE, ReadOnly ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE,
               "Setting the access mode");
  if (ConnectString.size() > kMaxConnectString)
    throw EDatabaseError("Connecting failed: the connection string is too long");
  std::string text = ConnectString;
  // One connect at a time in the whole process: the driver manager's
  // installer library shares static buffers between connects, and failed
  // connects to the SQLite driver on several threads at once were seen to
  // corrupt the heap. A slow connect to an unreachable server therefore
  // holds the others back until its login time-out.
  static std::mutex connecting;
  std::lock_guard<std::mutex> one(connecting);
  SQLRETURN result = SQLDriverConnect(FHandle.Get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                      static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                                      SQL_DRIVER_NOPROMPT);
  Check(result, SQL_HANDLE_DBC, FHandle.Get(), "Connecting");
  FConnected = true;
  SQLUINTEGER extensions = 0;
  FReadsBoundColumns = Succeeded(SQLGetInfo(FHandle.Get(), SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions,
                                            nullptr)) &&
                       (extensions & SQL_GD_BOUND);
}

void TConnection::EndTransaction(bool Commit) {
  TUse use(*this);
  const SQLRETURN result = SQLEndTran(SQL_HANDLE_DBC, FHandle.Get(), Commit ? SQL_COMMIT : SQL_ROLLBACK);
  const std::string failure = Succeeded(result) ? "" : Diagnostics(SQL_HANDLE_DBC, FHandle.Get());
  SQLSetConnectAttr(FHandle.Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  if (Commit && !failure.empty()) throw EDatabaseError("Committing failed: " + failure);
}

bool LinkLost(const std::exception& Failure) {
  std::string_view text = Failure.what();
  return text.find("[08") != std::string_view::npos || text.find("[57P01]") != std::string_view::npos;
}

bool TConnection::Dead() const {
  if (!FConnected) return false;
  TUse use(*this);
  SQLUINTEGER dead = SQL_CD_FALSE;
  SQLRETURN result = SQLGetConnectAttr(FHandle.Get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  return Succeeded(result) && dead == SQL_CD_TRUE;
}

void TConnection::Disconnect() {
  if (!FHandle) return;
  TUse use(*this);
  bool wasConnected = FConnected;
  FConnected = false;
  SQLRETURN result = wasConnected ? SQLDisconnect(FHandle.Get()) : SQL_SUCCESS;
  std::string failure = Succeeded(result) ? "" : Diagnostics(SQL_HANDLE_DBC, FHandle.Get());
  FHandle.Reset();
  if (!failure.empty()) throw EDatabaseError("Disconnecting failed: " + failure);
}

}  // namespace tarvel::odbc
