/*
 * Sorts ODBC type codes into the few kinds that decide which member of a TFieldValue holds the
 * value.
 */
#include "db/field_value.h"

#include <sql.h>
#include <sqlext.h>

namespace tarvel {

namespace {

// The widest DECIMAL/NUMERIC precision that always fits a signed 64-bit integer.
constexpr uint64_t kInt64Digits = 18;

// DECIMAL(18,0) reaches at most 999999999999999999, below the 64-bit limit of about 9.22e18;
// DECIMAL(19,0) can exceed it and stays text. The limit must match the 18 digits at which
// ExactNumericType stops choosing ftLargeint.
TFieldKind ExactNumericKind(uint64_t Size, int16_t Scale) {
  if (Scale != 0) return TFieldKind::Float;
  return Size <= kInt64Digits ? TFieldKind::Integer : TFieldKind::BigNumber;
}

}  // namespace

TFieldKind FieldKindOf(int16_t DataType, uint64_t Size, int16_t Scale) {
  switch (DataType) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR:
    case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR:
      return TFieldKind::Text;
    case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT: case SQL_BIT:
      return TFieldKind::Integer;
    case SQL_DECIMAL: case SQL_NUMERIC:
      return ExactNumericKind(Size, Scale);
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
      return TFieldKind::Float;
    // Drivers may report the ODBC 3 codes (SQL_TYPE_DATE) or the older ODBC 2 ones (SQL_DATE), so
    // both are listed.
    case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATE: case SQL_TIMESTAMP:
      return TFieldKind::DateTime;
    case SQL_TYPE_TIME: case SQL_TIME:
      return TFieldKind::Time;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
      return TFieldKind::Binary;
    default:
      return TFieldKind::Other;
  }
}

}  // namespace tarvel
