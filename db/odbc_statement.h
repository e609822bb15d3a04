// One statement on a connection: given parameters for its "?" markers,
// executed, and read row by row with every column converted by its kind
// (db/field_value.h). Columns of a known, short width are bound, so that a
// row arrives in one call to the driver; the others are read one by one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/field_value.h"
#include "db/odbc_connection.h"
#include "rtl/data/data_types.h"

namespace tarvel::odbc {

// A parameter's value and, when known, the type of field it goes to, which
// decides the SQL type it is sent as (a null or a date needs it); without
// one the value's own form decides.
struct TParamValue {
  TFieldData Value;
  TFieldType Type = ftUnknown;
};

class TStatement {
public:
  explicit TStatement(TConnection& Connection) : FConnection(Connection) {}
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  // Binds each parameter as text to the markers in order, executes SQL,
  // and describes the result's columns. Raises EDatabaseError.
  void Execute(const std::string& SQL, const std::vector<std::string>& Params);
  // The same with values of any type, each bound in its own SQL type.
  void Execute(const std::string& SQL, const std::vector<TParamValue>& Params);
  // The rows the last statement changed (-1 when the driver cannot tell).
  SQLLEN RowCount();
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
  void BindParams(const std::vector<TParamValue>& Params);
  void DescribeColumns();
  void BindColumns();
  void ReadBound(size_t Index, TFieldValue& Value);
  void ReadColumn(SQLUSMALLINT Number, const TColumnInfo& Column, TFieldValue& Value);
  void ReadChunks(SQLUSMALLINT Number, SQLSMALLINT CType, TFieldValue& Value);
  template <class T>
  bool ReadFixed(SQLUSMALLINT Number, SQLSMALLINT CType, T& Out);

  TConnection& FConnection;
  THandle FHandle;
  // The driver reads bound parameters at execution, so they live here
  // until the statement closes.
  struct TBound {
    std::string Text;
    int64_t Integer = 0;
    double Float = 0;
    unsigned char Bit = 0;
    SQL_TIMESTAMP_STRUCT Stamp{};
    SQL_DATE_STRUCT Date{};
    SQL_TIME_STRUCT Time{};
    SQLLEN Length = 0;
  };
  std::vector<TBound> FBound;
  bool FNoData = false;  // the statement changed no row
  std::vector<TColumnInfo> FColumns;
  // The first FBoundCount columns are bound: the driver puts each row's
  // values here at fetch (SQLGetData may only read the columns after them).
  struct TColumnBuffer {
    std::vector<char> Data;
    SQLLEN Indicator = 0;
  };
  std::vector<TColumnBuffer> FBuffers;
  size_t FBoundCount = 0;
  std::vector<TFieldValue> FRow;
};

}  // namespace tarvel::odbc
