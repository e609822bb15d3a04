// Arithmetic and logic operators, inc and dec, length and copyright.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "script/engine/builtins.h"
#include "script/engine/memory_limit.h"
#include "script/engine/script_errors.h"
#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

constexpr const char* kIntegerOverflow = "Integer overflow";
constexpr const char* kDivisionByZero = "Division by zero";

// Chosen at compile time, so Arith and Step are each written once for their operators.
enum class TArith { Add, Sub, Mul };

// Two integers give a 32-bit integer or fail with "Integer overflow"; any
// other numbers give a 64-bit float.
template <TArith op>
TValue Arith(const TValue& a, const TValue& b) {
  // Both sides must be integers to stay in 32 bits. 2147483647 + 1 therefore fails, but 2147483647
  // + 1.0 gives 2147483648.0.
  if (a.Kind() == TValueKind::Integer && b.Kind() == TValueKind::Integer) {
    int32_t r = 0;
    // Signed overflow is undefined in C++, so the sum cannot be computed first and tested
    // afterwards; these compiler built-ins report whether the exact result fits r.
    bool overflow = op == TArith::Add   ? __builtin_add_overflow(a.AsInteger(), b.AsInteger(), &r)
                    : op == TArith::Sub ? __builtin_sub_overflow(a.AsInteger(), b.AsInteger(), &r)
                                        : __builtin_mul_overflow(a.AsInteger(), b.AsInteger(), &r);
    if (overflow) throw ERTE(kIntegerOverflow);
    return TValue(r);
  }
  double x = ValueToFloat(a), y = ValueToFloat(b);
  return TValue(op == TArith::Add ? x + y : op == TArith::Sub ? x - y : x * y);
}

// The zero test follows the conversion, so it covers whatever converts to 0, not just an integer
// 0.
int32_t CheckedDivisor(const TValue& v) {
  int32_t d = IntegerOf(v);
  if (d == 0) throw ERTE(kDivisionByZero);
  return d;
}

// Pattern 0 works on Booleans, pattern 1 bitwise on integers.
template <class Op>
TValueOp Logic(int pattern) {
  if (pattern == 0)
    return [](const TValueArgs& a, TValue& r) {
      // The bit operators promote bool to int; without the cast the result would be an integer
      // value instead of a Boolean. Both operands are converted whatever the first one holds, so
      // there is no short circuit here.
      r = TValue(static_cast<bool>(Op()(BooleanOf(a[0]), BooleanOf(a[1]))));
    };
  return [](const TValueArgs& a, TValue& r) {
    // On integers 6 and 3 gives 2, 6 or 3 gives 7, and 6 xor 3 gives 5.
    r = TValue(static_cast<int32_t>(Op()(IntegerOf(a[0]), IntegerOf(a[1]))));
  };
}

// The variable (argument 0) takes its value plus delta times the step,
// through the assignment rules.
template <TArith op>
void Step(int pattern, const TArgList& args) {
  // The expression itself is taken, not its value, because the result has to be assigned back to
  // it.
  TExpr& var = *args.Items(0);
  TValue step = pattern == 0 ? TValue(1) : args.Value(1);
  // Arith runs before Assign, so a step that overflows raises an error and leaves the variable as
  // it was. An integer with a float step hands Assign a float.
  var.Assign(Arith<op>(var.Eval(), step));
}

// The smallest integer, -2147483648, has no positive counterpart in 32 bits, so it is refused
// before the minus is applied. Values of other kinds are negated as floats.
void Negate(const TValueArgs& a, TValue& result) {
  const TValue& v = a[0];
  if (v.Kind() != TValueKind::Integer) {
    result = TValue(-ValueToFloat(v));
  } else if (v.AsInteger() == std::numeric_limits<int32_t>::min()) {
    throw ERTE(kIntegerOverflow);
  } else {
    result = TValue(-v.AsInteger());
  }
}

void JoinTexts(const TValueArgs& a, TValue& result) {
  std::string text = ValueToText(a[0]);
  // The size is checked before the text grows. Only a string operand shows its length without
  // conversion, so the check is limited to that kind. The 64-bit sum cannot wrap where size_t has
  // 32 bits.
  if (a[1].Kind() == TValueKind::String) CheckMemory(uint64_t{text.size()} + a[1].AsString().size());
  AppendValueText(text, a[1]);
  result = TValue(std::move(text));
}

void Divide(const TValueArgs& a, TValue& result) {
  double d = ValueToFloat(a[1]);
  // Negative zero compares equal to 0 and is refused as well. The divisor is tested before the
  // dividend is converted, so its error comes first.
  if (d == 0) throw ERTE(kDivisionByZero);
  result = TValue(ValueToFloat(a[0]) / d);
}

void IntegerDivide(const TValueArgs& a, TValue& result) {
  int32_t d = CheckedDivisor(a[1]), n = IntegerOf(a[0]);
  // -2147483648 div -1 would be 2147483648, which does not fit; in C++ that division is undefined
  // and can stop the process.
  if (n == std::numeric_limits<int32_t>::min() && d == -1) throw ERTE(kIntegerOverflow);
  // Division truncates toward zero: -7 div 2 gives -3.
  result = TValue(n / d);
}

void Modulo(const TValueArgs& a, TValue& result) {
  int32_t d = CheckedDivisor(a[1]), n = IntegerOf(a[0]);
  // Every integer leaves remainder 0 with -1, and answering directly avoids the undefined smallest
  // % -1. Otherwise the sign follows the dividend: -7 mod 3 gives -1.
  result = TValue(d == -1 ? 0 : n % d);
}

}  // namespace

TValueOp TNotFunc::ValueOp(int pattern) const {
  if (pattern == 0) return [](const TValueArgs& a, TValue& r) { r = TValue(!BooleanOf(a[0])); };
  return [](const TValueArgs& a, TValue& r) { r = TValue(~IntegerOf(a[0])); };
}

TValueOp TAndFunc::ValueOp(int pattern) const { return Logic<std::bit_and<>>(pattern); }

TValueOp TOrFunc::ValueOp(int pattern) const { return Logic<std::bit_or<>>(pattern); }

TValueOp TXorFunc::ValueOp(int pattern) const { return Logic<std::bit_xor<>>(pattern); }

TValueOp TNegFunc::ValueOp(int) const { return Negate; }

// Pattern 0 adds numbers, pattern 1 joins texts.
TValueOp TAddFunc::ValueOp(int pattern) const {
  // The index follows the order of the "+" patterns in the function table. AppendInPlace does the
  // work of JoinTexts for its own narrow case, so a change to joining must be made in both.
  if (pattern == 0) return [](const TValueArgs& a, TValue& r) { r = Arith<TArith::Add>(a[0], a[1]); };
  return JoinTexts;
}

TValueOp TSubFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& r) { r = Arith<TArith::Sub>(a[0], a[1]); };
}

TValueOp TMulFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& r) { r = Arith<TArith::Mul>(a[0], a[1]); };
}

TValueOp TDivideFunc::ValueOp(int) const { return Divide; }

TValueOp TDivFunc::ValueOp(int) const { return IntegerDivide; }

TValueOp TModFunc::ValueOp(int) const { return Modulo; }

void TIncFunc::Eval(int pattern, const TArgList& args, TValue&) { Step<TArith::Add>(pattern, args); }

void TDecFunc::Eval(int pattern, const TArgList& args, TValue&) { Step<TArith::Sub>(pattern, args); }

// An array gives the length of its first dimension; anything else (a text,
// or an element that a VAR ARRAY argument turned out to be) its text's.
void TLengthFunc::Eval(int, const TArgList& args, TValue& result) {
  const TValue& v = args.Value(0);
  if (v.IsArray()) {
    // An array with lengths 3 and 5 gives 3.
    result = TValue(v.AsArray().Lengths().front());
  } else {
    // The length counts bytes, so a two-byte UTF-8 letter counts as 2.
    size_t length = TextArg(args, 0).size();
    // The comparison is made in size_t, before the cast could turn a huge length into a wrong or
    // negative integer.
    if (length > size_t(std::numeric_limits<int32_t>::max())) throw ERTE("Length beyond the integer range");
    result = TValue(static_cast<int32_t>(length));
  }
}

void TCopyrightFunc::Eval(int, const TArgList&, TValue& result) {
  // Each line, the last included, ends in CR LF, unlike the single LF that string lists write.
  result = TValue(std::string(kEngineName) + " " + std::string(kEngineVersion) +
                  "\r\n"
                  "A script engine for the Tarvel application server.\r\n"
                  "Written by the Tarvel developers.\r\n");
}

}  // namespace tarvel
