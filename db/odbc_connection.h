// An ODBC environment and a connection in it, as plain objects that the
// session components wrap.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "db/odbc_api.h"

namespace tarvel::odbc {

// Every TEnvironment hands out the same process-wide environment, allocated
// on first use, so that building a component that holds one never fails; a
// failure shows at the first connect.
class TEnvironment {
public:
  SQLHENV Handle();
};

// Whether a failure's diagnostics say the link to the server is gone:
// SQLSTATE class 08 (connection exception), or 57P01 (the server shut the
// session down, as PostgreSQL says before the link itself breaks).
bool LinkLost(const std::exception& Failure);

class TConnection;
// After a failed statement: a connection whose link is lost (LinkLost of
// the failure, or the driver saying so) is abandoned, so that its next use
// connects again.
void DropIfLost(TConnection& Connection, bool FailureSaysLost);

// A connection serves one thread at a time (each dispatch module instance
// has its own), and SQLite runs without mutexes of its own on that
// understanding (db/sqlite_tuning.h). Every call into the driver on a
// connection or its statements holds a TConnection::TUse, which makes a
// second thread's call a clear error instead of a race inside the driver.
class TConnection {
public:
  explicit TConnection(TEnvironment& Environment) : FEnvironment(Environment) {}

  // Marks this thread's use of Connection while it lasts; raises
  // EDatabaseError while another thread uses it. A use inside a use on
  // the same thread is the outer one's.
  class TUse {
  public:
    explicit TUse(const TConnection& Connection);
    ~TUse();
    TUse(const TUse&) = delete;
    TUse& operator=(const TUse&) = delete;

  private:
    const TConnection& FConnection;
    bool FOuter = false;
  };

  // Disconnects, ignoring any failure.
  ~TConnection();
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  // Connects through the driver manager without ever prompting. ReadOnly
  // asks the driver for read-only access; several drivers ignore it, so
  // nothing may rely on it. Raises EDatabaseError; the connection string
  // itself never appears in the message.
  void Connect(const std::string& ConnectString, bool ReadOnly);
  void Disconnect();
  // Disconnects, ignoring any failure (a connection that is going, or
  // whose link is gone).
  void Abandon() noexcept;
  bool Connected() const { return FConnected; }
  // Connected, but the driver says the link is gone (the server restarted,
  // the network was cut). Drivers that cannot tell report it alive.
  bool Dead() const;
  SQLHDBC Handle() const { return FHandle.Get(); }
  // The driver lets SQLGetData read a column that is bound too (asked at
  // connect), so a bound value found too long can be read whole.
  bool ReadsBoundColumns() const { return FReadsBoundColumns; }

  // Runs Work in a transaction of its own: committed when Work returns,
  // rolled back when it raises; the connection commits each statement by
  // itself again afterwards.
  template <class F>
  void InTransaction(F&& Work) {
    SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF, "Starting a transaction");
    try {
      Work();
    } catch (...) {
      EndTransaction(false);
      throw;
    }
    EndTransaction(true);
  }

private:
  // Commits or rolls back, then goes back to committing every statement;
  // a failed rollback is ignored (the failure being handled says more).
  void EndTransaction(bool Commit);
  void SetAttribute(SQLINTEGER Attribute, SQLULEN Value, const char* Action);

  TEnvironment& FEnvironment;
  THandle FHandle;
  mutable std::atomic<std::thread::id> FUser{};  // the thread in a TUse, or none
  bool FConnected = false;
  bool FReadsBoundColumns = false;
};

}  // namespace tarvel::odbc
