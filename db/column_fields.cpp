/*
 * Picks a field type from a column's ODBC description, then takes from a fetched value the one
 * member which that field type stores. The two steps depend on each other: FieldDataOfColumn
 * trusts that the value was filled to suit the type FieldTypeOfColumn chose.
 */
#include "db/column_fields.h"

#include <sql.h>
#include <sqlext.h>

#include "rtl/number_format.h"

namespace tarvel {

namespace {

// Decimals with at most this many places fit a currency field exactly.
constexpr int16_t kCurrencyScale = 4;
// Character columns longer than this are long text.
constexpr uint64_t kMaxStringSize = 8000;

// For whole numbers the digits must always fit the field: 9999 fits 16 bits, but five digits may
// exceed 32767, so NUMERIC(5,0) becomes ftInteger. NUMERIC(10,2) becomes ftCurrency;
// NUMERIC(10,6), NUMERIC(19,2) and a negative scale become ftFloat.
TFieldType ExactNumericType(uint64_t Digits, int16_t Scale) {
  if (Scale == 0) return Digits <= 4 ? ftSmallint : Digits <= 9 ? ftInteger : Digits <= 18 ? ftLargeint : ftFloat;
  return Scale > 0 && Scale <= kCurrencyScale && Digits <= 18 ? ftCurrency : ftFloat;
}

}  // namespace

TFieldType FieldTypeOfColumn(const TColumnInfo& Column) {
  switch (Column.DataType) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
      // ODBC reports size 0 when the length cannot be determined, so such a column counts as long
      // text.
      return Column.Size == 0 || Column.Size > kMaxStringSize ? ftMemo : ftWideString;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR: return ftMemo;
    case SQL_TINYINT: case SQL_SMALLINT: return ftSmallint;
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_BIT: return ftBoolean;
    case SQL_DECIMAL: case SQL_NUMERIC: return ExactNumericType(Column.Size, Column.Scale);
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return ftFloat;
    case SQL_TYPE_DATE: case SQL_DATE: return ftDate;
    case SQL_TYPE_TIME: case SQL_TIME: return ftTime;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return ftDateTime;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: return ftBlob;
    default: return ftWideString;
  }
}

TFieldData FieldDataOfColumn(TFieldType Type, const TFieldValue& Value) {
  if (Value.Null) return TFieldData();
  switch (Type) {
    case ftBoolean: return Value.Integer != 0;
    case ftSmallint: case ftInteger: case ftLargeint: return Value.Integer;
    // Text that does not parse as a number becomes 0.
    case ftFloat: case ftCurrency:
      // A whole number too wide for 64 bits arrives as the driver's text.
      return Value.Text.empty() ? Value.Float : static_cast<double>(StrToFloatDef(Value.Text, 0));
    case ftDate: case ftTime: case ftDateTime: return Value.DateTime;
    default: return Value.Text;
  }
}

}  // namespace tarvel
