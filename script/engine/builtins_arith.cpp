// Arithmetic and logic operators, inc and dec, length and copyright.
#include <cstdint>
#include <limits>
#include <string>

#include "script/engine/builtins.h"
#include "script/engine/script_errors.h"
#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

constexpr const char* kIntegerOverflow = "Integer overflow";
constexpr const char* kDivisionByZero = "Division by zero";

enum class TArith { Add, Sub, Mul };

// Two integers give a 32-bit integer or fail with "Integer overflow"; any
// other numbers give a 64-bit float.
TValue Arith(TArith op, const TValue& a, const TValue& b) {
  if (a.Kind() == TValueKind::Integer && b.Kind() == TValueKind::Integer) {
    int32_t r = 0;
    bool overflow = op == TArith::Add   ? __builtin_add_overflow(a.AsInteger(), b.AsInteger(), &r)
                    : op == TArith::Sub ? __builtin_sub_overflow(a.AsInteger(), b.AsInteger(), &r)
                                        : __builtin_mul_overflow(a.AsInteger(), b.AsInteger(), &r);
    if (overflow) throw ERTE(kIntegerOverflow);
    return TValue(r);
  }
  double x = ValueToFloat(a), y = ValueToFloat(b);
  return TValue(op == TArith::Add ? x + y : op == TArith::Sub ? x - y : x * y);
}

int32_t CheckedDivisor(const TArgList& args) {
  int32_t d = IntegerArg(args, 1);
  if (d == 0) throw ERTE(kDivisionByZero);
  return d;
}

// Pattern 0 works on Booleans, pattern 1 bitwise on integers.
template <class Op>
void Logic(int pattern, const TArgList& args, TValue& result, Op op) {
  if (pattern == 0) {
    result = TValue(static_cast<bool>(op(BooleanArg(args, 0), BooleanArg(args, 1))));
  } else {
    result = TValue(static_cast<int32_t>(op(IntegerArg(args, 0), IntegerArg(args, 1))));
  }
}

// The variable (argument 0) takes its value plus delta times the step,
// through the assignment rules.
void Step(int pattern, const TArgList& args, TArith op) {
  TExpr& var = *args.Items(0);
  TValue step = pattern == 0 ? TValue(1) : args.Value(1);
  var.Assign(Arith(op, var.Eval(), step));
}

}  // namespace

void TNotFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  if (pattern == 0) {
    result = TValue(!BooleanArg(args, 0));
  } else {
    result = TValue(~IntegerArg(args, 0));
  }
}

void TAndFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  Logic(pattern, args, result, [](auto a, auto b) { return a & b; });
}

void TOrFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  Logic(pattern, args, result, [](auto a, auto b) { return a | b; });
}

void TXorFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  Logic(pattern, args, result, [](auto a, auto b) { return a ^ b; });
}

void TNegFunc::Eval(int, const TArgList& args, TValue& result) {
  const TValue& v = args.Value(0);
  if (v.Kind() != TValueKind::Integer) {
    result = TValue(-ValueToFloat(v));
  } else if (v.AsInteger() == std::numeric_limits<int32_t>::min()) {
    throw ERTE(kIntegerOverflow);
  } else {
    result = TValue(-v.AsInteger());
  }
}

// Pattern 0 adds numbers, pattern 1 joins texts.
void TAddFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  if (pattern == 0) {
    result = Arith(TArith::Add, args.Value(0), args.Value(1));
    return;
  }
  std::string text = TextArg(args, 0);
  AppendValueText(text, args.Value(1));
  result = TValue(std::move(text));
}

void TSubFunc::Eval(int, const TArgList& args, TValue& result) {
  result = Arith(TArith::Sub, args.Value(0), args.Value(1));
}

void TMulFunc::Eval(int, const TArgList& args, TValue& result) {
  result = Arith(TArith::Mul, args.Value(0), args.Value(1));
}

void TDivideFunc::Eval(int, const TArgList& args, TValue& result) {
  double d = ValueToFloat(args.Value(1));
  if (d == 0) throw ERTE(kDivisionByZero);
  result = TValue(ValueToFloat(args.Value(0)) / d);
}

void TDivFunc::Eval(int, const TArgList& args, TValue& result) {
  int32_t d = CheckedDivisor(args), n = IntegerArg(args, 0);
  if (n == std::numeric_limits<int32_t>::min() && d == -1) throw ERTE(kIntegerOverflow);
  result = TValue(n / d);
}

void TModFunc::Eval(int, const TArgList& args, TValue& result) {
  int32_t d = CheckedDivisor(args), n = IntegerArg(args, 0);
  result = TValue(d == -1 ? 0 : n % d);
}

void TIncFunc::Eval(int pattern, const TArgList& args, TValue&) { Step(pattern, args, TArith::Add); }

void TDecFunc::Eval(int pattern, const TArgList& args, TValue&) { Step(pattern, args, TArith::Sub); }

// An array gives the length of its first dimension; anything else (a text,
// or an element that a VAR ARRAY argument turned out to be) its text's.
void TLengthFunc::Eval(int, const TArgList& args, TValue& result) {
  const TValue& v = args.Value(0);
  if (v.IsArray()) {
    result = TValue(v.AsArray().Lengths().front());
  } else {
    result = TValue(static_cast<int32_t>(TextArg(args, 0).size()));
  }
}

void TCopyrightFunc::Eval(int, const TArgList&, TValue& result) {
  result = TValue(std::string(kEngineName) + " " + std::string(kEngineVersion) +
                  "\r\n"
                  "A script engine for the Tarvel application server.\r\n"
                  "Written by the Tarvel developers.\r\n");
}

}  // namespace tarvel
