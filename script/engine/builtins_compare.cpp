// The comparison operators. The pattern chosen says how the two values
// compare: as numbers, as texts, as Booleans or as handles.
#include <functional>
#include <string>

#include "script/engine/builtins.h"
#include "script/engine/value_convert.h"

namespace tarvel {

namespace {

// Patterns 3 and 4 both compare handles (objects, classes).
enum TComparePattern { cpNumbers = 0, cpTexts = 1, cpBooleans = 2, cpHandles = 3 };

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

// The comparison of a pattern, as an order -1, 0 or 1.
template <int Pattern>
int Compare(const TValue& a, const TValue& b) {
  switch (Pattern) {
    case cpNumbers: return CompareNumbers(a, b);
    case cpTexts: return CompareTexts(a, b);
    case cpBooleans: return Order(ValueToBoolean(a), ValueToBoolean(b));
    default: return Order(ValueToInteger(a), ValueToInteger(b));
  }
}

// A comparison operator's op: Holds says whether an order satisfies it.
template <class Holds, int Pattern>
void CompareValues(const TValueArgs& a, TValue& r) {
  r = TValue(Holds()(Compare<Pattern>(a[0], a[1]), 0));
}

template <class Holds>
TValueOp CompareOp(int pattern) {
  switch (pattern) {
    case cpNumbers: return CompareValues<Holds, cpNumbers>;
    case cpTexts: return CompareValues<Holds, cpTexts>;
    case cpBooleans: return CompareValues<Holds, cpBooleans>;
    default: return CompareValues<Holds, cpHandles>;
  }
}

}  // namespace

TValueOp TGreaterFunc::ValueOp(int pattern) const { return CompareOp<std::greater<>>(pattern); }

TValueOp TLessFunc::ValueOp(int pattern) const { return CompareOp<std::less<>>(pattern); }

TValueOp TEqualFunc::ValueOp(int pattern) const { return CompareOp<std::equal_to<>>(pattern); }

TValueOp TUnEqualFunc::ValueOp(int pattern) const { return CompareOp<std::not_equal_to<>>(pattern); }

TValueOp TGreaterEqualFunc::ValueOp(int pattern) const { return CompareOp<std::greater_equal<>>(pattern); }

TValueOp TLessEqualFunc::ValueOp(int pattern) const { return CompareOp<std::less_equal<>>(pattern); }

}  // namespace tarvel
