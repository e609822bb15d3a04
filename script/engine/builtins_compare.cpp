// The comparison operators. The pattern chosen says how the two values
// compare: as numbers, as texts, as Booleans or as handles.
#include <string>

#include "script/engine/builtins.h"
#include "script/engine/value_convert.h"

namespace tarvel {

namespace {

enum TComparePattern { cpNumbers = 0, cpTexts = 1, cpBooleans = 2 };  // 3 and 4: handles

template <class T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareNumbers(const TValue& a, const TValue& b) {
  if (a.Kind() == TValueKind::Integer && b.Kind() == TValueKind::Integer) return Order(a.AsInteger(), b.AsInteger());
  return Order(ValueToFloat(a), ValueToFloat(b));
}

// Texts compare byte by byte as unsigned codes; a prefix is the smaller.
int CompareTexts(const TValue& a, const TValue& b) {
  if (a.Kind() == TValueKind::String && b.Kind() == TValueKind::String) {
    int c = a.AsString().compare(b.AsString());
    return Order(c, 0);
  }
  return Order(std::string(ValueToText(a)).compare(ValueToText(b)), 0);
}

int Compare(int pattern, const TArgList& args) {
  const TValue& a = args.Value(0);
  const TValue& b = args.Value(1);
  switch (pattern) {
    case cpNumbers: return CompareNumbers(a, b);
    case cpTexts: return CompareTexts(a, b);
    case cpBooleans: return Order(ValueToBoolean(a), ValueToBoolean(b));
    default: return Order(ValueToInteger(a), ValueToInteger(b));
  }
}

}  // namespace

void TGreaterFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  result = TValue(Compare(pattern, args) > 0);
}

void TLessFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  result = TValue(Compare(pattern, args) < 0);
}

void TEqualFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  result = TValue(Compare(pattern, args) == 0);
}

void TUnEqualFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  result = TValue(Compare(pattern, args) != 0);
}

void TGreaterEqualFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  result = TValue(Compare(pattern, args) >= 0);
}

void TLessEqualFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  result = TValue(Compare(pattern, args) <= 0);
}

}  // namespace tarvel
