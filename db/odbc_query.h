// A query as a data set: the rows of a statement on one of the site's
// databases (db/databases.h), read whole when it opens, with a field per
// column. Parameters are written ":name" in the statement and always sent
// bound, never put into its text.
//
// Records can be changed only when UpdateTable and KeyFields say where they
// come from: each post or delete is then written back by one parameterized
// statement in a transaction of its own, and must change exactly one row.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/odbc_statement.h"
#include "rtl/data/dataset.h"

namespace tarvel {

class TDatabases;

class TODBCQuery : public TDataSet {
public:
  explicit TODBCQuery(TComponent* AOwner) : TDataSet(AOwner) {}
  ~TODBCQuery() override;

  // The name of a data source of the site; changing it closes the query.
  const std::string& Database() const { return FDatabase; }
  void SetDatabase(const std::string& Value);
  // The statement; changing it closes the query.
  const std::string& SQL() const { return FSQL; }
  void SetSQL(const std::string& Value);
  // The table that edited records are written to, and its key columns
  // (names separated by ";").
  std::string UpdateTable;
  std::string KeyFields;

  // The value of the ":Name" markers (any letter case).
  void SetParam(const std::string& Name, const TFieldData& Value);
  // Runs a statement that returns no rows; the number of rows it changed.
  int64_t ExecSQL();

  // Where the connections come from; by default the TDatabases that serves
  // this query's owner (TDatabases::For).
  void SetDatabases(TDatabases* Value) { FDatabases = Value; }

  std::string ClassName() const override { return "TODBCQuery"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

protected:
  void InternalOpen() override;
  void InternalClose() override;
  void InternalPost(const TRecord* Old, const TRecord& New) override;
  void InternalDelete(const TRecord& Old) override;
  void CheckCanModify() const override;
  // A field made for a column that a script frees is no longer ours to free.
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  odbc::TConnection& Connection();
  // Runs SQL with its ":name" markers bound to the parameters' values.
  void Run(odbc::TStatement& Statement);
  // Runs a write-back statement; it must change exactly one row.
  void WriteBack(const std::string& Text, const std::vector<odbc::TParamValue>& Params);
  void CreateFields(const std::vector<TColumnInfo>& Columns, std::vector<int>& ColumnOfField);
  std::vector<TField*> KeyFieldList() const;
  std::string WhereKeys(const TRecord& Old, std::vector<odbc::TParamValue>& Params) const;
  template <class F>
  void Guarded(F&& Work);

  std::string FDatabase;
  std::string FSQL;
  std::map<std::string, TFieldData> FParams;  // by upper-case name
  std::vector<TField*> FDefaultFields;        // made by Open for the columns, freed by Close
  TDatabases* FDatabases = nullptr;           // not owned
};

}  // namespace tarvel
