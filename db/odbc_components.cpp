/*
 * Gives a database component one lazily made connection, and gives each query on it one result
 * that is read forward a row at a time. SetDataBase enters a query in its database's FQueries,
 * which is how the database closes its queries before disconnecting and detaches them when it is
 * destroyed. Open connects on demand, executes and reads the first row; Next moves on, and
 * FieldText reads the row they left current.
 */
#include "db/odbc_components.h"

#include <algorithm>

#include "db/field_text.h"

namespace tarvel {

// ---- TODBCDatabase -----------------------------------------------------------

TODBCDatabase::~TODBCDatabase() {
  // Walks a copy, because SetDataBase(nullptr) erases the query from FQueries during the loop.
  for (TODBCLookupQuery* query : std::vector<TODBCLookupQuery*>(FQueries)) query->SetDataBase(nullptr);
}

std::string TODBCDatabase::ConnectString() const {
  std::string text;
  for (int i = 0; i < Params.Count(); ++i) text += (i ? ";" : "") + Params.Get(i);
  return text;
}

odbc::TConnection& TODBCDatabase::Connection() {
  if (!Session) throw EDatabaseError("Database " + Name() + " has no session");
  if (!FConnection) FConnection = std::make_unique<odbc::TConnection>(Session->Environment());
  return *FConnection;
}

void TODBCDatabase::Connect() { Connection().Connect(ConnectString(), ReadOnly); }

void TODBCDatabase::Disconnect() {
  // Statement handles live below the connection handle, so they are freed before it disconnects.
  for (TODBCLookupQuery* query : FQueries) query->Close();
  if (FConnection) FConnection->Disconnect();
}

// ---- TODBCLookupQuery --------------------------------------------------------------

TODBCLookupQuery::~TODBCLookupQuery() { SetDataBase(nullptr); }

void TODBCLookupQuery::SetDataBase(TODBCDatabase* ADataBase) {
  Close();
  if (FDataBase) std::erase(FDataBase->FQueries, this);
  FDataBase = ADataBase;
  if (FDataBase) FDataBase->FQueries.push_back(this);
}

void TODBCLookupQuery::Open() {
  Close();
  if (!FDataBase) throw EDatabaseError("Query " + Name() + " has no database");
  if (!FDataBase->Connected()) FDataBase->Connect();
  FStatement = std::make_unique<odbc::TStatement>(FDataBase->Connection());
  FStatement->Execute(SQL, Params);
  Next();
}

void TODBCLookupQuery::Close() {
  FStatement.reset();
  FHasRow = false;
  FRowNumber = 0;
}

// The count survives the end of the result: after three rows Eof is true but IsEmpty is false.
void TODBCLookupQuery::Next() {
  FHasRow = FStatement && FStatement->Fetch();
  if (FHasRow) ++FRowNumber;
}

int TODBCLookupQuery::FieldIndex(std::string_view Name) const {
  int i = FStatement ? FStatement->ColumnIndex(Name) : -1;
  if (i < 0) throw EDatabaseError("Field " + std::string(Name) + " does not exist");
  return i;
}

std::string TODBCLookupQuery::FieldText(std::string_view Name) const {
  // Looked up before the row check, so an unknown name raises even on an empty result.
  int i = FieldIndex(Name);
  if (!FHasRow) return "";
  return tarvel::FieldText(FStatement->Columns()[i], FStatement->Row()[i]);
}

}  // namespace tarvel
