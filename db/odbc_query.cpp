/*
 * Runs a statement on a named database and copies the whole result into records in memory, so the
 * statement is finished before a record is used. InternalOpen executes, matches columns to fields
 * and fills Rows; InternalPost and InternalDelete build one statement from checked names and bound
 * values and pass it to WriteBack. Opening, ExecSQL and writing back all run inside Guarded, which
 * reports a database failure to the TDatabases before passing it on.
 */
#include "db/odbc_query.h"

#include "db/column_fields.h"
#include "db/databases.h"
#include "db/lookup_statement.h"
#include "db/sql_params.h"
#include "rtl/data/dataset_published.h"
#include "rtl/data/field_classes.h"
#include "rtl/text.h"

namespace tarvel {

// Closing has to happen here, while virtual calls still reach this class's InternalClose. An
// exception that left the destructor would end the process, so it stops here.
TODBCQuery::~TODBCQuery() {
  try {
    Close();
  } catch (...) {
  }
}

void TODBCQuery::SetDatabase(const std::string& Value) {
  Close();
  FDatabase = Value;
}

// Values given to SetParam outlive a change of statement; Run looks up only the names the current
// text uses.
void TODBCQuery::SetSQL(const std::string& Value) {
  Close();
  FSQL = Value;
}

void TODBCQuery::SetParam(const std::string& Name, const TFieldData& Value) { FParams[UpperCase(Name)] = Value; }

// Looks the connection up by name at each call and keeps no reference to it, so a replacement made
// after a lost link is picked up. A TDatabases set explicitly goes before the one found through
// the owner.
odbc::TConnection& TODBCQuery::Connection() {
  if (FDatabase.empty()) throw EDatabaseError(ErrorText("No Database is set"));
  TDatabases* databases = FDatabases ? FDatabases : TDatabases::For(this);
  if (!databases) throw EDatabaseError(ErrorText("This server has no databases for queries"));
  return databases->Connection(FDatabase);
}

// A failure that says the link is lost drops the connection, so that the
// next statement connects again.
template <class F>
void TODBCQuery::Guarded(F&& Work) {
  try {
    Work();
  } catch (const EDatabaseError& e) {
    // Without a TDatabases there is nobody to tell, and the original failure still goes on to the
    // caller. Errors raised by this class inside Work, such as a missing parameter value, are
    // reported here too.
    if (TDatabases* databases = FDatabases ? FDatabases : TDatabases::For(this))
      databases->StatementFailed(FDatabase, e);
    throw;
  }
}

void TODBCQuery::Run(odbc::TStatement& Statement) {
  if (Trim(FSQL).empty()) throw EDatabaseError(ErrorText("No SQL statement is set"));
  const TParsedSQL parsed = ParseSQLParams(FSQL);
  std::vector<odbc::TParamValue> values;
  for (const std::string& name : parsed.Names) {
    auto it = FParams.find(UpperCase(name));
    if (it == FParams.end()) throw EDatabaseError(ErrorText("Parameter '" + name + "' has no value"));
    // One value per entry of parsed.Names, in that order, since markers are bound by position.
    // ftUnknown lets the statement choose the type from the value itself.
    values.push_back({it->second, ftUnknown});
  }
  Statement.Execute(parsed.Text, values);
}

int64_t TODBCQuery::ExecSQL() {
  int64_t rows = 0;
  Guarded([&] {
    odbc::TStatement statement(Connection());
    Run(statement);
    rows = statement.RowCount();
  });
  return rows;
}

// --- Reading ---------------------------------------------------------------------------

void TODBCQuery::CreateFields(const std::vector<TColumnInfo>& Columns, std::vector<int>& ColumnOfField) {
  // Either way ColumnOfField gets one entry per field, which InternalOpen indexes by field
  // position. Existing fields may be fewer than the columns or in another order; where two columns
  // share a name, the first is taken.
  if (FieldCount() > 0) {  // fields of its own: each takes the column of its name
    for (int i = 0; i < FieldCount(); ++i) {
      int column = -1;
      for (size_t c = 0; c < Columns.size() && column < 0; ++c)
        if (SameText(Columns[c].Name, Fields(i)->FieldName())) column = static_cast<int>(c);
      if (column < 0) throw EDatabaseError(ErrorText("Field '" + Fields(i)->FieldName() + "' not found"));
      ColumnOfField.push_back(column);
    }
    return;
  }
  for (size_t c = 0; c < Columns.size(); ++c) {
    const TFieldType type = FieldTypeOfColumn(Columns[c]);
    TField* field = NewField(type, this);
    // Recorded before the steps below can raise, so that InternalClose frees the field when
    // opening fails halfway.
    FDefaultFields.push_back(field);
    // An unnamed third column becomes "COLUMN3"; three columns named ID become ID, ID_1 and ID_2.
    // FindField sees the earlier ones because each field joins the data set at the end of its
    // pass.
    std::string name = Columns[c].Name.empty() ? "COLUMN" + std::to_string(c + 1) : Columns[c].Name;
    for (int n = 1; FindField(name); ++n) name = Columns[c].Name + "_" + std::to_string(n);
    field->SetFieldName(name);
    if (type == ftWideString) field->SetSize(static_cast<int32_t>(Columns[c].Size));
    field->SetDataSet(this);
    ColumnOfField.push_back(static_cast<int>(c));
  }
}

void TODBCQuery::InternalOpen() {
  try {
    Guarded([&] {
      odbc::TStatement statement(Connection());
      Run(statement);
      // The columns are known only after execution, so a statement without a result has already
      // run when this raises.
      if (statement.Columns().empty())
        throw EDatabaseError(ErrorText("The statement returns no rows; run it with ExecSQL"));
      std::vector<int> columnOf;
      CreateFields(statement.Columns(), columnOf);
      while (statement.Fetch()) {
        auto record = std::make_unique<TRecord>(static_cast<size_t>(FieldCount()));
        for (int i = 0; i < FieldCount(); ++i)
          (*record)[static_cast<size_t>(i)] = FieldDataOfColumn(Fields(i)->DataType(), statement.Row()[columnOf[i]]);
        Rows.push_back(std::move(record));
      }
    });
  } catch (...) {
    // Drops the records and default fields made so far, so a failed open leaves no partial result
    // behind.
    InternalClose();
    throw;
  }
}

void TODBCQuery::InternalClose() {
  Rows.clear();
  std::vector<TField*> fields;
  // Freeing a field can lead to Notification, which erases from FDefaultFields; the swap keeps
  // this loop off a list that changes under it.
  fields.swap(FDefaultFields);
  for (TField* field : fields) Free(field);
}

void TODBCQuery::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove)
    std::erase_if(FDefaultFields, [AComponent](TField* f) { return static_cast<TComponent*>(f) == AComponent; });
}

// --- Writing back ------------------------------------------------------------------------

void TODBCQuery::CheckCanModify() const {
  // Names cannot be bound like values and go into the statement text, so they are checked before a
  // change is let through.
  if (Trim(UpdateTable).empty() || Trim(KeyFields).empty())
    throw EDatabaseError(ErrorText("The records of this query cannot be changed: set UpdateTable and KeyFields"));
  if (!IsAcceptableTable(UpdateTable, kODBCNames))
    throw EDatabaseError(ErrorText("UpdateTable '" + UpdateTable + "' is not a plain table name"));
  // Called for its checks alone: a key that is no plain column name raises here, before a
  // statement is built.
  KeyFieldList();
}

namespace {

// A column named in a written-back statement: only plain names go into
// statement text.
const std::string& ColumnName(const TField& Field, const TDataSet& DataSet) {
  if (!IsPlainIdentifier(Field.FieldName(), kODBCNames))
    throw EDatabaseError(DataSet.ErrorText("Field '" + Field.FieldName() + "' is no plain column name to write to"));
  return Field.FieldName();
}

}  // namespace

std::vector<TField*> TODBCQuery::KeyFieldList() const {
  std::vector<TField*> keys;
  size_t start = 0;
  // For "ID; NO" the first pass takes "ID" and sets start to 3; the second finds no semicolon,
  // takes " NO" up to the size 6, trims it and sets start to 7, which ends the loop. Empty parts
  // are skipped.
  while (start <= KeyFields.size()) {
    const size_t semi = std::min(KeyFields.find(';', start), KeyFields.size());
    const std::string name = Trim(KeyFields.substr(start, semi - start));
    if (!name.empty()) {
      TField* field = FieldByName(name);
      ColumnName(*field, *this);
      keys.push_back(field);
    }
    start = semi + 1;
  }
  return keys;
}

// Finds the record by its old key values, since the edit may have changed the key itself. The
// values are appended to Params, so those for markers earlier in the text must already be there.
std::string TODBCQuery::WhereKeys(const TRecord& Old, std::vector<odbc::TParamValue>& Params) const {
  std::string where;
  for (TField* key : KeyFieldList()) {
    const TFieldData& value = Old[static_cast<size_t>(key->Slot)];
    // In SQL "= NULL" matches no row, so a null key is reported as such and not as a missing
    // record.
    if (IsNull(value)) throw EDatabaseError(ErrorText("Key field '" + key->FieldName() + "' is null"));
    where += (where.empty() ? " WHERE " : " AND ") + key->FieldName() + " = ?";
    Params.push_back({value, key->DataType()});
  }
  return where;
}

void TODBCQuery::WriteBack(const std::string& Text, const std::vector<odbc::TParamValue>& Params) {
  Guarded([&] {
    odbc::TConnection& connection = Connection();
    connection.InTransaction([&] {
      odbc::TStatement statement(connection);
      statement.Execute(Text, Params);
      // The count is checked inside the transaction because raising here is what makes
      // InTransaction roll back. Any count but 1 does so, including the -1 of a driver that cannot
      // tell.
      const SQLLEN rows = statement.RowCount();
      if (rows == 0) throw EDatabaseError(ErrorText("Record not found or changed by another user"));
      if (rows != 1)
        throw EDatabaseError(ErrorText("The key fields match " + std::to_string(rows) +
                                       " rows; nothing was written"));
    });
  });
}

// Old is null for an insert. Changing only NAME from "a" to "b" in the record with key ID 7 gives
// "UPDATE T SET NAME = ? WHERE ID = ?" with the values "b" and 7.
void TODBCQuery::InternalPost(const TRecord* Old, const TRecord& New) {
  std::vector<odbc::TParamValue> params;
  std::string columns, markers;
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields(i);
    const auto slot = static_cast<size_t>(field->Slot);
    // An update sends only the fields that differ. An insert leaves out nulls and autoincrement
    // fields, so the database fills in its defaults and generated numbers.
    const bool wanted = Old ? New[slot] != (*Old)[slot] : !IsNull(New[slot]) && field->DataType() != ftAutoInc;
    if (!wanted || !(field->ProviderFlags & (1 << pfInUpdate))) continue;
    columns += (columns.empty() ? "" : ", ") + ColumnName(*field, *this) + (Old ? " = ?" : "");
    markers += markers.empty() ? "?" : ", ?";
    params.push_back({New[slot], field->DataType()});
  }
  if (Old) {
    if (columns.empty()) return;  // nothing changed
    const std::string text = "UPDATE " + UpdateTable + " SET " + columns;
    // WriteBack takes params by reference, so it sees the key values WhereKeys adds, whichever
    // argument is evaluated first.
    WriteBack(text + WhereKeys(*Old, params), params);
  } else if (columns.empty()) {
    // With no value to send there is still a row to insert, and an empty column list would not be
    // valid SQL.
    WriteBack("INSERT INTO " + UpdateTable + " DEFAULT VALUES", params);
  } else {
    WriteBack("INSERT INTO " + UpdateTable + " (" + columns + ") VALUES (" + markers + ")", params);
  }
}

void TODBCQuery::InternalDelete(const TRecord& Old) {
  std::vector<odbc::TParamValue> params;
  const std::string where = WhereKeys(Old, params);
  WriteBack("DELETE FROM " + UpdateTable + where, params);
}

// Built once, at the first call. Database and SQL are published through their setters, so
// assigning them closes the query; UpdateTable and KeyFields are plain members that can change
// while it is open.
const TClassRef& TODBCQuery::ClassType() {
  static const TClassRef ref = [] {
    TClassDecl<TODBCQuery> decl("TODBCQuery", &TDataSet::ClassType());
    decl.ComponentConstructor()
        .String("Database", &TODBCQuery::Database, &TODBCQuery::SetDatabase)
        .String("SQL", &TODBCQuery::SQL, &TODBCQuery::SetSQL);
    PublishDataSetMembers(decl)
        .String("UpdateTable", [](const TODBCQuery& q) { return q.UpdateTable; },
                [](TODBCQuery& q, const std::string& v) { q.UpdateTable = v; })
        .String("KeyFields", [](const TODBCQuery& q) { return q.KeyFields; },
                [](TODBCQuery& q, const std::string& v) { q.KeyFields = v; });
    return TClassRef(decl);
  }();
  return ref;
}

}  // namespace tarvel
