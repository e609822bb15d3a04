// Conversions between value kinds, by the variant rules of OLE Automation
// with the user's regional settings: an integer is its decimal digits, a
// float its general form with up to 15 significant digits ("E+"/"E-" and at
// least two exponent digits when it needs an exponent) and the locale's
// decimal separator, true is -1 and "-1", false 0 and "0"; text becomes a
// number only when it reads as one in the locale; empty is 0, 0.0, "" and
// false. A conversion that fails raises ERTE "Invalid variant type
// conversion".
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/engine/value.h"

namespace tarvel {

inline constexpr const char* kInvalidVariantConversion = "Invalid variant type conversion";

std::string ValueToText(const TValue& v);
// The text of v, read in place when v is a string (the view lives as long
// as v); any other value is converted into room, which the view then reads.
inline std::string_view ValueTextView(const TValue& v, std::string& room) {
  if (v.Kind() == TValueKind::String) return v.AsString();
  room = ValueToText(v);
  return room;
}
// AppendValueText for the kinds it does not handle in line.
void AppendOtherValueText(std::string& out, const TValue& v);
// Appends the text of v to out, sparing a temporary for output functions.
// Texts and integers, what pages send most, are appended without a call.
inline void AppendValueText(std::string& out, const TValue& v) {
  if (v.Kind() == TValueKind::String) {
    const std::string_view text = v.AsString();
    out.append(text.data(), text.size());
  } else if (v.Kind() == TValueKind::Integer) {
    char digits[12];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v.AsInteger()).ptr);
  } else {
    AppendOtherValueText(out, v);
  }
}
int32_t ValueToInteger(const TValue& v);
double ValueToFloat(const TValue& v);
bool ValueToBoolean(const TValue& v);
// v converted to a scalar kind (Integer, Float, String or Boolean).
TValue ConvertValue(const TValue& v, TValueKind kind);

// A float as text: the general form of the conversions above.
std::string FloatToText(double v);

}  // namespace tarvel
