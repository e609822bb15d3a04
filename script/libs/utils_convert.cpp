// Conversion functions of the utility library.
#include <vector>

#include "rtl/exception.h"
#include "rtl/number_format.h"
#include "script/libs/format_segments.h"
#include "script/libs/utils_funcs.h"

namespace tarvel {

void TStrToIntFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(StrToIntDef(TextArg(args, 0), 0));
}

void TStrToIntDefFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(StrToIntDef(TextArg(args, 0), IntegerArg(args, 1)));
}

void TIntToStrFunc::Eval(int, const TArgList& args, TValue& result) { result = TValue(IntToStr(IntegerArg(args, 0))); }

void TFormatFunc::Eval(int, const TArgList& args, TValue& result) {
  std::vector<TValue> values;
  for (int i = 1; i < args.Count(); ++i) values.push_back(args.Value(i));
  result = TValue(FormatSegments(TextArg(args, 0), values));
}

void TFloatToStrFunc::Eval(int, const TArgList& args, TValue& result) { result = TValue(FloatToStr(FloatArg(args, 0))); }

// The layouts 0 to 4: general, scientific, fixed, number, currency.
void TFloatToStrFFunc::Eval(int, const TArgList& args, TValue& result) {
  int32_t layout = IntegerArg(args, 1);
  if (layout < 0 || layout > 4) throw Exception("Invalid arg. (" + std::to_string(layout) + ")");
  result = TValue(FloatToStrF(FloatArg(args, 0), static_cast<TFloatFormat>(layout), IntegerArg(args, 2),
                              IntegerArg(args, 3)));
}

void TIntToHexFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(IntToHex(IntegerArg(args, 0), IntegerArg(args, 1)));
}

}  // namespace tarvel
