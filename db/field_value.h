// A column of a result and its value in the current row, kept in the form
// the column's type calls for, so that each lookup extension can apply its
// own rules for turning it into text.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/date_time.h"

namespace tarvel {

enum class TFieldKind {
  Text,       // character data of any width
  Integer,    // whole numbers that fit 64 bits
  BigNumber,  // exact whole numbers too wide for 64 bits, kept as the driver's text
  Float,      // approximate numbers and exact numbers with a fraction
  DateTime,   // dates and timestamps
  Time,       // a time of day alone
  Binary,     // bytes
  Other,      // anything else, kept as the driver's text
};

struct TColumnInfo {
  std::string Name;
  int16_t DataType = 0;  // the ODBC SQL type code
  uint64_t Size = 0;
  int16_t Scale = 0;
  TFieldKind Kind = TFieldKind::Other;
};

// Which kind a column of this ODBC type, size and scale is read as.
TFieldKind FieldKindOf(int16_t DataType, uint64_t Size, int16_t Scale);

struct TFieldValue {
  bool Null = true;
  std::string Text;  // Text, BigNumber, Binary, Other
  int64_t Integer = 0;
  double Float = 0;
  TDateTime DateTime = 0;  // DateTime, Time
};

}  // namespace tarvel
