/*
 * Converts values between kinds by switching on the source kind, with every failure going through
 * Fail. Text takes one route to a number, TextToFloat, and integers are then rounded from that
 * float. Floats take one route to text, AppendFloatText. ConvertValue picks the conversion for a
 * wanted kind, and arrays convert to nothing.
 */
#include "script/engine/value_convert.h"

#include <charconv>
#include <cfloat>
#include <cmath>

#include "rtl/format_settings.h"
#include "rtl/number_format.h"
#include "rtl/text.h"
#include "script/engine/script_errors.h"

namespace tarvel {

namespace {

[[noreturn]] void Fail() { throw ERTE(kInvalidVariantConversion); }

// Numbers become integers by rounding half to even, as the variant rules do.
int32_t RoundToInteger(double v) {
  // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
  double r = std::nearbyint(v);
  // The range is tested after rounding and before the cast, which would be undefined outside it:
  // 2147483647.4 passes, 2147483647.5 fails. The negated form also refuses NaN, for which both
  // comparisons are false.
  if (!(r >= double(INT32_MIN) && r <= double(INT32_MAX))) Fail();
  return static_cast<int32_t>(r);
}

// Text that reads as a number in the locale, within the float's range.
double TextToFloat(std::string_view text) {
  long double v = 0;
  if (!TryStrToFloat(text, v, FormatSettings())) Fail();
  // A long double may exceed what a double can hold, so the range is checked before narrowing.
  if (!std::isfinite(v) || std::fabs(v) > static_cast<long double>(DBL_MAX)) Fail();
  return static_cast<double>(v);
}

void AppendFloatText(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NAN";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-INF" : "INF";
    return;
  }
  if (v == 0) v = 0;  // no "-0"
  char buf[32];
  // The longest result, such as -1.23456789012345e-308, has 22 characters, so buf always suffices
  // and ec needs no test. to_chars ignores the locale and writes a small e, hence the replacements
  // below.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  const char separator = FormatSettings().DecimalSeparator;
  for (char* p = buf; p != end; ++p) {
    if (*p == 'e') *p = 'E';
    if (*p == '.') *p = separator;
  }
  out.append(buf, end);
}

}  // namespace

std::string FloatToText(double v) {
  std::string s;
  AppendFloatText(s, v);
  return s;
}

void AppendOtherValueText(std::string& out, const TValue& v) {
  switch (v.Kind()) {
    case TValueKind::Empty: return;
    case TValueKind::String:
    // This does not recurse further, because AppendValueText handles these two kinds itself.
    case TValueKind::Integer: return AppendValueText(out, v);
    case TValueKind::Boolean: out += v.AsBoolean() ? "-1" : "0"; return;
    case TValueKind::Float: AppendFloatText(out, v.AsFloat()); return;
    case TValueKind::Array: Fail();
  }
}

std::string ValueToText(const TValue& v) {
  if (v.Kind() == TValueKind::String) return std::string(v.AsString());
  std::string s;
  AppendValueText(s, v);
  return s;
}

int32_t ValueToInteger(const TValue& v) {
  switch (v.Kind()) {
    case TValueKind::Empty: return 0;
    case TValueKind::Integer: return v.AsInteger();
    case TValueKind::Float: return RoundToInteger(v.AsFloat());
    case TValueKind::Boolean: return v.AsBoolean() ? -1 : 0;
    // Goes through the float, so the text of a fraction is accepted and rounded, not refused.
    case TValueKind::String: return RoundToInteger(TextToFloat(v.AsString()));
    case TValueKind::Array: break;
  }
  Fail();
}

double ValueToFloat(const TValue& v) {
  switch (v.Kind()) {
    case TValueKind::Empty: return 0;
    case TValueKind::Integer: return v.AsInteger();
    case TValueKind::Float: return v.AsFloat();
    case TValueKind::Boolean: return v.AsBoolean() ? -1 : 0;
    case TValueKind::String: return TextToFloat(v.AsString());
    case TValueKind::Array: break;
  }
  Fail();
}

bool ValueToBoolean(const TValue& v) {
  switch (v.Kind()) {
    case TValueKind::Empty: return false;
    case TValueKind::Integer: return v.AsInteger() != 0;
    case TValueKind::Float: return v.AsFloat() != 0;
    case TValueKind::Boolean: return v.AsBoolean();
    case TValueKind::String: {
      std::string text = Trim(v.AsString());
      if (SameText(text, "True")) return true;
      if (SameText(text, "False")) return false;
      // Tests the float without rounding it: a text reading as 0.5 is true here, though
      // ValueToInteger makes it 0.
      return TextToFloat(text) != 0;
    }
    case TValueKind::Array: break;
  }
  Fail();
}

TValue ConvertValue(const TValue& v, TValueKind kind) {
  // A value already of the wanted kind is copied, so a string keeps sharing its storage. Array is
  // excluded and falls through to Fail, even for an array.
  if (v.Kind() == kind && kind != TValueKind::Array) return v;
  switch (kind) {
    case TValueKind::Integer: return TValue(ValueToInteger(v));
    case TValueKind::Float: return TValue(ValueToFloat(v));
    case TValueKind::String: return TValue(ValueToText(v));
    case TValueKind::Boolean: return TValue(ValueToBoolean(v));
    default: Fail();
  }
}

}  // namespace tarvel
