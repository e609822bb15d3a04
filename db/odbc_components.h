// The ODBC components a dispatch module holds: a session (the environment
// for its connections), a database (one connection, described by
// name=value attribute lines) and a query on that database.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/odbc_statement.h"
#include "rtl/component.h"
#include "rtl/strings.h"

namespace tarvel {

class TODBCSession : public TComponent {
public:
  using TComponent::TComponent;
  odbc::TEnvironment& Environment() { return FEnvironment; }
  std::string ClassName() const override { return "TODBCSession"; }

private:
  odbc::TEnvironment FEnvironment;
};

class TODBCLookupQuery;

// Connects through the driver manager's driver-connect call, never
// prompting, in read-only access mode (which several drivers ignore: what
// runs on the connection must be safe without it). Disconnects when it goes.
class TODBCDatabase : public TComponent {
public:
  explicit TODBCDatabase(TComponent* AOwner) : TComponent(AOwner) {}
  ~TODBCDatabase() override;

  TODBCSession* Session = nullptr;  // not owned
  // Connection attributes, one name=value line each.
  TStringList Params;
  bool ReadOnly = true;

  // The attribute lines joined with ";" in list order.
  std::string ConnectString() const;
  void Connect();
  // Closes every query on this database first.
  void Disconnect();
  bool Connected() const { return FConnection && FConnection->Connected(); }
  odbc::TConnection& Connection();

  std::string ClassName() const override { return "TODBCDatabase"; }

private:
  friend class TODBCLookupQuery;
  std::unique_ptr<odbc::TConnection> FConnection;
  std::vector<TODBCLookupQuery*> FQueries;  // not owned; each query removes itself
};

// A query whose statement text carries "?" markers for its parameters,
// which are always bound as text.
class TODBCLookupQuery : public TComponent {
public:
  explicit TODBCLookupQuery(TComponent* AOwner) : TComponent(AOwner) {}
  ~TODBCLookupQuery() override;

  void SetDataBase(TODBCDatabase* ADataBase);
  TODBCDatabase* DataBase() const { return FDataBase; }
  std::string SQL;
  std::vector<std::string> Params;

  // Connects the database first if it is not connected, executes, and
  // moves to the first row. Raises EDatabaseError.
  void Open();
  void Close();
  bool Active() const { return FStatement && FStatement->Active(); }
  void Next();
  // True when the result has no current row: before Open, past the last
  // row, or when the result is empty.
  bool Eof() const { return !FHasRow; }
  // True when the result has no rows at all (at its start and end at once).
  bool IsEmpty() const { return !FHasRow && FRowNumber == 0; }
  // The usual text of the named column in the current row (empty when there
  // is no current row). Raises EDatabaseError "Field <name> does not exist".
  std::string FieldText(std::string_view Name) const;

  std::string ClassName() const override { return "TODBCLookupQuery"; }

private:
  int FieldIndex(std::string_view Name) const;

  TODBCDatabase* FDataBase = nullptr;  // not owned
  std::unique_ptr<odbc::TStatement> FStatement;
  bool FHasRow = false;
  int FRowNumber = 0;  // rows read so far
};

}  // namespace tarvel
