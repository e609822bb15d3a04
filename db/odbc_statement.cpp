/*
 * Runs one SQL text per Execute and delivers its result row by row. Execute drops the previous
 * result, binds the parameters, runs the text, then describes the columns and binds a leading run
 * of them to buffers. Fetch fills FRow from those buffers and reads the remaining columns with
 * SQLGetData. The driver keeps pointers into FBound and FBuffers, so neither may be resized while
 * the handle uses them. Close, Execute, RowCount and Fetch each hold a TUse, and the private
 * helpers rely on their caller's.
 */
#include "db/odbc_statement.h"

#include <cstring>
#include <utility>

#include "rtl/text.h"

namespace tarvel::odbc {

namespace {

TDateTime DateTimeOf(const SQL_TIMESTAMP_STRUCT& ts) {
  TDateTime date = 0, time = 0;
  // The fraction counts billionths of a second: 123456789 becomes 123 milliseconds, the rest being
  // cut off.
  int msec = static_cast<int>(ts.fraction / 1000000);
  if (!TryEncodeDate(ts.year, ts.month, ts.day, date) ||
      !TryEncodeTime(ts.hour, ts.minute, ts.second, msec, time))
    throw EDatabaseError("Reading a column failed: the date is out of range");
  return ComposeDateTime(date, time);
}

TDateTime TimeOf(const SQL_TIME_STRUCT& t) {
  TDateTime time = 0;
  if (!TryEncodeTime(t.hour, t.minute, t.second, 0, time))
    throw EDatabaseError("Reading a column failed: the time is out of range");
  return time;
}

}  // namespace

void TStatement::Check(SQLRETURN Result, const char* Action) {
  odbc::Check(Result, SQL_HANDLE_STMT, FHandle.Get(), Action);
}

void TStatement::Close() {
  TConnection::TUse use(FConnection);
  // The handle goes first, while the parameter and column memory it points to still exists.
  FHandle.Reset();
  FBound.clear();
  FColumns.clear();
  FBuffers.clear();
  FBoundCount = 0;
  FRow.clear();
}

void TStatement::Execute(const std::string& SQL, const std::vector<std::string>& Params) {
  std::vector<TParamValue> values;
  values.reserve(Params.size());
  for (const std::string& p : Params) values.push_back({p, ftString});
  Execute(SQL, values);
}

void TStatement::Execute(const std::string& SQL, const std::vector<TParamValue>& Params) {
  // Held across all the steps, so no other thread gets in between them; the use inside Close
  // counts as part of this one.
  TConnection::TUse use(FConnection);
  Close();
  FHandle = THandle(SQL_HANDLE_STMT, FConnection.Handle());
  // SQLExecDirect takes a pointer to non-const text, hence the copy.
  std::string text = SQL;
  // Each statement runs once, so nothing is gained by preparing it first;
  // and psqlODBC loses memory on every failed prepared execution.
  BindParams(Params);
  const SQLRETURN result =
      SQLExecDirect(FHandle.Get(), reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
  // An UPDATE or DELETE that matched no row answers "no data": it succeeded.
  FNoData = result == SQL_NO_DATA;
  // Close left FColumns empty, so Fetch then answers false, and RowCount answers 0 from FNoData
  // without asking the driver.
  if (FNoData) return;
  Check(result, "Executing the statement");
  DescribeColumns();
  BindColumns();
}

SQLLEN TStatement::RowCount() {
  // Remains -1 when there is no handle; a driver that does not know the count may report -1 as
  // well.
  SQLLEN rows = -1;
  if (FNoData) return 0;
  TConnection::TUse use(FConnection);
  if (FHandle) Check(SQLRowCount(FHandle.Get(), &rows), "Counting the rows changed");
  return rows;
}

namespace {

// The field type a value goes as when its field is not known.
TFieldType TypeOfData(const TFieldData& v) {
  // A date held as a double goes as ftFloat here, so callers binding dates must give the field's
  // type. A null goes as ftString.
  if (std::holds_alternative<int64_t>(v)) return ftLargeint;
  if (std::holds_alternative<double>(v)) return ftFloat;
  if (std::holds_alternative<bool>(v)) return ftBoolean;
  return ftString;
}

}  // namespace

void TStatement::BindParams(const std::vector<TParamValue>& Params) {
  // Sized once before the first bind: the driver keeps the elements' addresses and reads them at
  // execution, so growing the vector later would leave it pointing at freed memory.
  FBound.assign(Params.size(), TBound());
  for (size_t i = 0; i < Params.size(); ++i) {
    const TFieldData& v = Params[i].Value;
    const bool null = IsNull(v);
    TBound& b = FBound[i];
    TFieldType type = Params[i].Type == ftUnknown || Params[i].Type == ftVariant ? TypeOfData(v) : Params[i].Type;
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
    SQLULEN size = 1;
    void* data = &b.Text;
    SQLLEN room = 0;
    int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
    // Values are not converted, so a caller must pass the kind its type calls for: int64_t for the
    // integer types, double for numbers, dates and times, bool for ftBoolean, text for the rest.
    switch (type) {
      case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        // 19 is the number of digits in the largest 64-bit integer.
        cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, size = 19, data = &b.Integer;
        if (!null) b.Integer = std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0;
        break;
      case ftFloat: case ftCurrency: case ftBCD:
        cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, size = 15, data = &b.Float;
        if (!null) b.Float = std::holds_alternative<double>(v) ? std::get<double>(v) : 0;
        break;
      case ftBoolean:
        cType = SQL_C_BIT, sqlType = SQL_BIT, data = &b.Bit;
        if (!null) b.Bit = std::holds_alternative<bool>(v) && std::get<bool>(v) ? 1 : 0;
        break;
      case ftDate: case ftTime: case ftDateTime:
        if (!null && std::holds_alternative<double>(v)) {
          DecodeDateTime(std::get<double>(v), year, month, day, hour, min, sec, msec);
        }
        // The size is the value's length as text: 10 for "2024-05-31", 8 for "13:45:00", and 23
        // with 3 decimal digits for "2024-05-31 13:45:00.123".
        if (type == ftDate) {
          cType = SQL_C_TYPE_DATE, sqlType = SQL_TYPE_DATE, size = 10, data = &b.Date;
          b.Date = {static_cast<SQLSMALLINT>(year), static_cast<SQLUSMALLINT>(month), static_cast<SQLUSMALLINT>(day)};
        } else if (type == ftTime) {
          cType = SQL_C_TYPE_TIME, sqlType = SQL_TYPE_TIME, size = 8, data = &b.Time;
          b.Time = {static_cast<SQLUSMALLINT>(hour), static_cast<SQLUSMALLINT>(min), static_cast<SQLUSMALLINT>(sec)};
        } else {
          cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, size = 23, digits = 3, data = &b.Stamp;
          // Milliseconds go back to billionths, the reverse of DateTimeOf: 123 becomes 123000000.
          b.Stamp = {static_cast<SQLSMALLINT>(year), static_cast<SQLUSMALLINT>(month), static_cast<SQLUSMALLINT>(day),
                     static_cast<SQLUSMALLINT>(hour), static_cast<SQLUSMALLINT>(min), static_cast<SQLUSMALLINT>(sec),
                     static_cast<SQLUINTEGER>(msec) * 1000000u};
        }
        break;
      default: {
        const bool binary = type == ftBlob || type == ftGraphic || type == ftBytes || type == ftVarBytes;
        if (!null) b.Text = std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
        cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
        sqlType = binary ? SQL_LONGVARBINARY : SQL_VARCHAR;
        // An empty text declares a size of 1 but sends a length of 0, which keeps it distinct from
        // null.
        size = b.Text.empty() ? 1 : b.Text.size();
        // May point into the string object itself when the text is short, one more reason the
        // element must stay in place until execution.
        data = b.Text.data();
        room = static_cast<SQLLEN>(b.Text.size());
        b.Length = room;
      }
    }
    // Comes after the switch because it must replace the length set for texts. The declared type
    // stays, so a null is sent as a null of its field's type.
    if (null) b.Length = SQL_NULL_DATA;
    Check(SQLBindParameter(FHandle.Get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType, sqlType, size,
                           digits, data, room, &b.Length),
          "Binding a parameter");
  }
}

void TStatement::DescribeColumns() {
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(FHandle.Get(), &count), "Counting the result's columns");
  // A statement without a result has 0 columns, and an empty FColumns is how Fetch and TODBCQuery
  // recognise one.
  FColumns.resize(count);
  for (SQLSMALLINT i = 0; i < count; ++i) {
    // Holds 255 bytes of name and the terminating zero. A longer name is cut and reported as
    // success with information, which Check accepts.
    SQLCHAR name[256];
    SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
    SQLULEN size = 0;
    Check(SQLDescribeCol(FHandle.Get(), i + 1, name, sizeof name, &nameLength, &type, &size,
                         &scale, &nullable),
          "Describing a column");
    TColumnInfo& column = FColumns[i];
    column.Name = reinterpret_cast<char*>(name);
    column.DataType = type;
    column.Size = size;
    column.Scale = scale;
    // Binding and both ways of reading branch on Kind and not on the driver's type, so they agree
    // on how a value is represented.
    column.Kind = FieldKindOf(type, size, scale);
  }
}

namespace {

// The widest text column that is bound; wider ones, and those of unknown
// width, are read piece by piece.
constexpr SQLULEN kMaxBoundText = 1024;
// The bytes a character may take in the driver's encoding (UTF-8).
constexpr SQLULEN kMaxCharBytes = 4;

// The C type a column of this kind is bound as and the room its value
// takes; no room when it is not bound. A text may be longer than its
// declared width (SQLite keeps any length), so text is bound only where the
// driver can read a value found too long again with SQLGetData.
std::pair<SQLSMALLINT, size_t> BindingOf(const TColumnInfo& Column, bool TextToo) {
  switch (Column.Kind) {
    case TFieldKind::Integer: return {SQL_C_SBIGINT, sizeof(int64_t)};
    case TFieldKind::Float: return {SQL_C_DOUBLE, sizeof(double)};
    case TFieldKind::DateTime: return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
    case TFieldKind::Time: return {SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT)};
    case TFieldKind::Text:
      // A width of 20 gets 20 * 4 + 1 = 81 bytes, the last for the terminating zero. A width of
      // 1024 is still bound, with 4097 bytes; 1025 is not.
      if (TextToo && Column.Size > 0 && Column.Size <= kMaxBoundText)
        return {SQL_C_CHAR, Column.Size * kMaxCharBytes + 1};
      return {SQL_C_CHAR, 0};
    default: return {SQL_C_CHAR, 0};
  }
}

}  // namespace

void TStatement::BindColumns() {
  // Given its final size before binding, since the driver writes to the addresses of Data and
  // Indicator at every fetch.
  FBuffers.resize(FColumns.size());
  FBoundCount = 0;
  for (size_t i = 0; i < FColumns.size(); ++i) {
    const auto [cType, room] = BindingOf(FColumns[i], FConnection.ReadsBoundColumns());
    // Stops instead of skipping: many drivers let SQLGetData read only columns after the last
    // bound one. Integer, Binary, Integer therefore binds just the first column, and the other two
    // are read one by one.
    if (room == 0) break;
    TColumnBuffer& buffer = FBuffers[i];
    buffer.Data.resize(room);
    Check(SQLBindCol(FHandle.Get(), static_cast<SQLUSMALLINT>(i + 1), cType, buffer.Data.data(),
                     static_cast<SQLLEN>(room), &buffer.Indicator),
          "Binding a column");
    ++FBoundCount;
  }
}

// Ignores letter case and returns the first of several columns with the same name, or -1.
int TStatement::ColumnIndex(std::string_view Name) const {
  for (size_t i = 0; i < FColumns.size(); ++i)
    if (SameText(FColumns[i].Name, Name)) return static_cast<int>(i);
  return -1;
}

bool TStatement::Fetch() {
  // Cleared before anything can fail, so no old row remains after the end or an error, and the
  // resize below starts with fresh values.
  FRow.clear();
  if (!FHandle || FColumns.empty()) return false;
  TConnection::TUse use(FConnection);
  SQLRETURN result = SQLFetch(FHandle.Get());
  if (result == SQL_NO_DATA) return false;
  Check(result, "Fetching a row");
  FRow.resize(FColumns.size());
  // Columns are visited in rising order, including a bound text that has to be read again, because
  // many drivers do not let SQLGetData go back to an earlier column.
  for (size_t i = 0; i < FBoundCount; ++i) ReadBound(i, FRow[i]);
  for (size_t i = FBoundCount; i < FColumns.size(); ++i)
    ReadColumn(static_cast<SQLUSMALLINT>(i + 1), FColumns[i], FRow[i]);
  return true;
}

void TStatement::ReadBound(size_t Index, TFieldValue& Value) {
  const TColumnBuffer& buffer = FBuffers[Index];
  // Tested before the data, as a null may leave the bytes of an earlier row in the buffer.
  Value.Null = buffer.Indicator == SQL_NULL_DATA;
  if (Value.Null) return;
  const char* data = buffer.Data.data();
  switch (FColumns[Index].Kind) {
    case TFieldKind::Integer:
      // Copied byte by byte because the buffer is a plain character array, not an object of the
      // target type.
      std::memcpy(&Value.Integer, data, sizeof Value.Integer);
      return;
    case TFieldKind::Float:
      std::memcpy(&Value.Float, data, sizeof Value.Float);
      return;
    case TFieldKind::DateTime: {
      SQL_TIMESTAMP_STRUCT ts;
      std::memcpy(&ts, data, sizeof ts);
      Value.DateTime = DateTimeOf(ts);
      return;
    }
    case TFieldKind::Time: {
      SQL_TIME_STRUCT t;
      std::memcpy(&t, data, sizeof t);
      Value.DateTime = TimeOf(t);
      return;
    }
    default: {
      // Longer than its declared width: read it whole.
      const auto room = static_cast<SQLLEN>(buffer.Data.size()) - 1;
      // With a buffer of 81 bytes the room is 80: an indicator of 80 fits, while 200 means the
      // driver cut the text. Reading it again works because text is bound only when
      // ReadsBoundColumns holds.
      if (buffer.Indicator == SQL_NO_TOTAL || buffer.Indicator > room)
        return ReadChunks(static_cast<SQLUSMALLINT>(Index + 1), SQL_C_CHAR, Value);
      // The length comes from the indicator, so zero bytes inside the text are kept and the
      // terminating one is left out.
      Value.Text.assign(data, static_cast<size_t>(buffer.Indicator));
    }
  }
}

void TStatement::ReadColumn(SQLUSMALLINT Number, const TColumnInfo& Column, TFieldValue& Value) {
  switch (Column.Kind) {
    case TFieldKind::Integer:
      Value.Null = !ReadFixed(Number, SQL_C_SBIGINT, Value.Integer);
      return;
    case TFieldKind::Float:
      Value.Null = !ReadFixed(Number, SQL_C_DOUBLE, Value.Float);
      return;
    case TFieldKind::DateTime: {
      SQL_TIMESTAMP_STRUCT ts{};
      Value.Null = !ReadFixed(Number, SQL_C_TYPE_TIMESTAMP, ts);
      // A null leaves ts all zeros, which is no date to encode, so it is converted only when there
      // is a value.
      if (!Value.Null) Value.DateTime = DateTimeOf(ts);
      return;
    }
    case TFieldKind::Time: {
      SQL_TIME_STRUCT t{};
      Value.Null = !ReadFixed(Number, SQL_C_TYPE_TIME, t);
      if (!Value.Null) Value.DateTime = TimeOf(t);
      return;
    }
    case TFieldKind::Binary:
      return ReadChunks(Number, SQL_C_BINARY, Value);
    default:
      return ReadChunks(Number, SQL_C_CHAR, Value);
  }
}

// One call is enough because a fixed-size value arrives whole. False means null, and Out then
// holds no value to use.
template <class T>
bool TStatement::ReadFixed(SQLUSMALLINT Number, SQLSMALLINT CType, T& Out) {
  SQLLEN indicator = 0;
  Check(SQLGetData(FHandle.Get(), Number, CType, &Out, sizeof Out, &indicator),
        "Reading a column");
  return indicator != SQL_NULL_DATA;
}

// Long values arrive in pieces; a character piece ends with a terminating
// zero that is not part of the data.
void TStatement::ReadChunks(SQLUSMALLINT Number, SQLSMALLINT CType, TFieldValue& Value) {
  char buffer[4096];
  // A character piece carries at most 4095 bytes of data plus its zero; a binary piece can use all
  // 4096.
  const SQLLEN room = CType == SQL_C_CHAR ? sizeof buffer - 1 : sizeof buffer;
  Value.Text.clear();
  Value.Null = false;
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN result = SQLGetData(FHandle.Get(), Number, CType, buffer, sizeof buffer, &indicator);
    if (result == SQL_NO_DATA) return;
    Check(result, "Reading a column");
    if (indicator == SQL_NULL_DATA) {
      Value.Null = true;
      return;
    }
    // The indicator gives what was left before this call, not what was delivered. A text of 10000
    // bytes reports 10000, 5905 and 1810, and yields pieces of 4095, 4095 and 1810.
    SQLLEN piece = (indicator == SQL_NO_TOTAL || indicator > room) ? room : indicator;
    Value.Text.append(buffer, static_cast<size_t>(piece));
    // Success with information can also carry an unrelated warning, so reading goes on only if the
    // piece was full as well.
    if (result != SQL_SUCCESS_WITH_INFO || piece < room) return;
  }
}

}  // namespace tarvel::odbc
