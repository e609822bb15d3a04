// The Oracle access components: a session (one connection, with logon
// database, user name and password) and a query on it. They reach the
// database through ODBC: the logon database names an ODBC data source,
// so a real Oracle server is reached through Oracle's ODBC driver and
// any other driver serves as well.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/odbc_statement.h"
#include "rtl/component.h"

namespace tarvel {

class TOracleSession : public TComponent {
public:
  explicit TOracleSession(TComponent* AOwner);
  ~TOracleSession() override;

  std::string LogonDatabase;
  std::string LogonUsername;
  std::string LogonPassword;

  // "DSN=<database>;UID=<user>;PWD=<password>", each value in braces when
  // it holds a character that would end or start an attribute.
  std::string ConnectString() const;
  // Raises EDatabaseError; the message never holds the password.
  void LogOn();
  void LogOff();
  bool Connected() const { return FConnection.Connected(); }
  odbc::TConnection& Connection() { return FConnection; }

  std::string ClassName() const override { return "TOracleSession"; }

private:
  odbc::TEnvironment FEnvironment;
  odbc::TConnection FConnection;
};

// A query whose statement text carries "?" markers for its variables,
// which are always bound as text.
class TOracleQuery : public TComponent {
public:
  explicit TOracleQuery(TComponent* AOwner) : TComponent(AOwner) {}

  TOracleSession* Session = nullptr;  // not owned; must outlive the query's use
  std::string SQL;
  std::vector<std::string> Variables;

  // Runs the statement and fetches the first row. Raises EDatabaseError.
  void Execute();
  // Rows fetched so far.
  int RowsProcessed() const { return FRowsProcessed; }
  bool Eof() const { return !FHasRow; }
  void Next();
  // The named column of the current row, by the Oracle client's text rules
  // (db/field_text.h). Raises EDatabaseError "Field <name> does not exist".
  std::string Field(std::string_view Name) const;
  void Close();

  std::string ClassName() const override { return "TOracleQuery"; }

private:
  std::unique_ptr<odbc::TStatement> FStatement;
  bool FHasRow = false;
  int FRowsProcessed = 0;
};

}  // namespace tarvel
