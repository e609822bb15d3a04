/*
 * Renders a value as text by one of two rule sets, where the column's kind decides which member of
 * the value is read.
 */
#include "db/field_text.h"

#include "db/odbc_api.h"
#include "rtl/number_format.h"

namespace tarvel {

std::string FieldText(const TColumnInfo& Column, const TFieldValue& Value) {
  if (Value.Null) return "";
  switch (Column.Kind) {
    case TFieldKind::Integer: return IntToStr(Value.Integer);
    case TFieldKind::Float: return FloatToStr(Value.Float);
    case TFieldKind::DateTime: return DateTimeToStr(Value.DateTime);
    case TFieldKind::Time: return TimeToStr(Value.DateTime);
    // Text, BigNumber, Binary and Other all keep their content in Text.
    default: return Value.Text;
  }
}

std::string OracleFieldText(const TColumnInfo& Column, const TFieldValue& Value) {
  if (Value.Null) return "";
  switch (Column.Kind) {
    case TFieldKind::Integer: return IntToStr(Value.Integer);
    case TFieldKind::BigNumber: return Value.Text;
    case TFieldKind::Float: return FloatToStr(Value.Float);
    case TFieldKind::Text: return CrLfLineBreaks(Value.Text);
    case TFieldKind::DateTime: return DateTimeToStr(Value.DateTime);
    // Time, Binary and Other columns end here, but only for a value: a null one has already
    // returned empty text.
    default: throw EDatabaseError("Cannot convert field " + Column.Name + " to a String");
  }
}

std::string CrLfLineBreaks(std::string_view Text) {
  std::string result;
  result.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    char c = Text[i];
    if (c != '\r' && c != '\n') {
      result += c;
      continue;
    }
    char pair = c == '\r' ? '\n' : '\r';
    // Only the opposite character joins into one break: CR LF gives one, LF LF gives two, and CR
    // LF CR gives two, the pair and then the single CR.
    if (i + 1 < Text.size() && Text[i + 1] == pair) ++i;
    result += "\r\n";
  }
  return result;
}

}  // namespace tarvel
