#include "db/odbc_components.h"

#include <algorithm>

#include "db/field_text.h"

namespace tarvel {

// ---- TODBCDatabase -----------------------------------------------------------

TODBCDatabase::~TODBCDatabase() {
  for (TODBCQuery* query : std::vector<TODBCQuery*>(FQueries)) query->SetDataBase(nullptr);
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
  for (TODBCQuery* query : FQueries) query->Close();
  if (FConnection) FConnection->Disconnect();
}

// ---- TODBCQuery --------------------------------------------------------------

TODBCQuery::~TODBCQuery() { SetDataBase(nullptr); }

void TODBCQuery::SetDataBase(TODBCDatabase* ADataBase) {
  Close();
  if (FDataBase) std::erase(FDataBase->FQueries, this);
  FDataBase = ADataBase;
  if (FDataBase) FDataBase->FQueries.push_back(this);
}

void TODBCQuery::Open() {
  Close();
  if (!FDataBase) throw EDatabaseError("Query " + Name() + " has no database");
  if (!FDataBase->Connected()) FDataBase->Connect();
  FStatement = std::make_unique<odbc::TStatement>(FDataBase->Connection());
  FStatement->Execute(SQL, Params);
  Next();
}

void TODBCQuery::Close() {
  FStatement.reset();
  FHasRow = false;
  FRowNumber = 0;
}

void TODBCQuery::Next() {
  FHasRow = FStatement && FStatement->Fetch();
  if (FHasRow) ++FRowNumber;
}

int TODBCQuery::FieldIndex(std::string_view Name) const {
  int i = FStatement ? FStatement->ColumnIndex(Name) : -1;
  if (i < 0) throw EDatabaseError("Field " + std::string(Name) + " does not exist");
  return i;
}

std::string TODBCQuery::FieldText(std::string_view Name) const {
  int i = FieldIndex(Name);
  if (!FHasRow) return "";
  return tarvel::FieldText(FStatement->Columns()[i], FStatement->Row()[i]);
}

}  // namespace tarvel
