// Conversion functions of the utility library.
#include <vector>

#include "rtl/exception.h"
#include "rtl/number_format.h"
#include "script/libs/format_segments.h"
#include "script/libs/utils_funcs.h"

namespace tarvel {

TValueOp TStrToIntFunc::ValueOp(int) const {
  // The fixed default of 0 goes to StrToIntDef here, where TStrToIntDefFunc passes the script's
  // own.
  return [](const TValueArgs& a, TValue& result) { result = TValue(StrToIntDef(ValueToText(a[0]), 0)); };
}

TValueOp TStrToIntDefFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) { result = TValue(StrToIntDef(ValueToText(a[0]), IntegerOf(a[1]))); };
}

TValueOp TIntToStrFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) { result = TValue(IntToStr(IntegerOf(a[0]))); };
}

// Arguments from 1 on are collected in order before the text in argument 0 is fetched. With no
// further arguments the vector is empty.
void TFormatFunc::Eval(int, const TArgList& args, TValue& result) {
  std::vector<TValue> values;
  for (int i = 1; i < args.Count(); ++i) values.push_back(args.Value(i));
  result = TValue(FormatSegments(TextArg(args, 0), values));
}

TValueOp TFloatToStrFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) { result = TValue(FloatToStr(FloatOf(a[0]))); };
}

// The layouts 0 to 4: general, scientific, fixed, number, currency.
void TFloatToStrFFunc::Eval(int, const TArgList& args, TValue& result) {
  int32_t layout = IntegerArg(args, 1);
  // Checked before the cast, so only 0 to 4 become a TFloatFormat; 5 raises "Invalid arg. (5)".
  if (layout < 0 || layout > 4) throw Exception("Invalid arg. (" + std::to_string(layout) + ")");
  result = TValue(FloatToStrF(FloatArg(args, 0), static_cast<TFloatFormat>(layout), IntegerArg(args, 2),
                              IntegerArg(args, 3)));
}

TValueOp TIntToHexFunc::ValueOp(int) const {
  // Both arguments are converted to integers, and the second goes to IntToHex as its own second
  // parameter.
  return [](const TValueArgs& a, TValue& result) { result = TValue(IntToHex(IntegerOf(a[0]), IntegerOf(a[1]))); };
}

}  // namespace tarvel
