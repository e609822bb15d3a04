// One statement on a connection: given text parameters for its "?"
// markers, executed, and read row by row with every column converted
// by its kind (db/field_value.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/field_value.h"
#include "db/odbc_connection.h"

namespace tarvel::odbc {

class TStatement {
public:
  explicit TStatement(TConnection& Connection) : FConnection(Connection) {}
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  // Binds each parameter as text to the markers in order, executes SQL,
  // and describes the result's columns. Raises EDatabaseError.
  void Execute(const std::string& SQL, const std::vector<std::string>& Params);
  // Reads the next row; false (and no row) after the last one.
  bool Fetch();
  // Frees the statement and forgets its result.
  void Close();

  bool Active() const { return static_cast<bool>(FHandle); }
  const std::vector<TColumnInfo>& Columns() const { return FColumns; }
  const std::vector<TFieldValue>& Row() const { return FRow; }
  // The first column whose name equals Name without regard to case, or -1.
  int ColumnIndex(std::string_view Name) const;

private:
  void Check(SQLRETURN Result, const char* Action);
  void BindParams(const std::vector<std::string>& Params);
  void DescribeColumns();
  void ReadColumn(SQLUSMALLINT Number, const TColumnInfo& Column, TFieldValue& Value);
  void ReadChunks(SQLUSMALLINT Number, SQLSMALLINT CType, TFieldValue& Value);
  template <class T>
  bool ReadFixed(SQLUSMALLINT Number, SQLSMALLINT CType, T& Out);

  TConnection& FConnection;
  THandle FHandle;
  // The driver reads bound parameters at execution, so they live here
  // until the statement closes.
  std::vector<std::string> FParams;
  std::vector<SQLLEN> FParamLengths;
  std::vector<TColumnInfo> FColumns;
  std::vector<TFieldValue> FRow;
};

}  // namespace tarvel::odbc
