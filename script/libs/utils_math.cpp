// Arithmetic functions of the utility library.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "rtl/exception.h"
#include "script/libs/float_checks.h"
#include "script/libs/utils_funcs.h"

namespace tarvel {

double CheckedResult(double r, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return r;
  if (std::isnan(r)) throw Exception(SInvalidOp);
  if (std::isinf(r)) throw Exception(SOverflow);
  return r;
}

namespace {

// A whole number of any size, cut to its low 32 bits (two's complement).
// The remainder is exact for every double, so numbers beyond 64 bits cut
// as smaller ones do; only infinities and NaN have no low bits.
int32_t LowBits(double whole) {
  if (!std::isfinite(whole)) throw Exception(SInvalidOp);
  double low = std::fmod(whole, 4294967296.0);
  if (low < 0) low += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(low));
}

// ln that fails as the platform does: 0 divides by zero, below 0 is invalid.
double CheckedLn(double x) {
  if (x == 0) throw Exception(SZeroDivide);
  if (x < 0) throw Exception(SInvalidOp);
  return std::log(x);
}

double CheckedLog2(double x) { return CheckedLn(x) / std::numbers::ln2; }

// The base multiplied by itself by repeated squaring; 1 / product for a
// negative exponent.
double IntPower(double base, int64_t exponent) {
  uint64_t n = exponent < 0 ? uint64_t(-exponent) : uint64_t(exponent);
  long double result = 1, square = base;
  for (; n; n >>= 1, square *= square)
    if (n & 1) result *= square;
  if (exponent >= 0) return CheckedResult(double(result), base);
  if (result == 0) throw Exception(SZeroDivide);
  return CheckedResult(double(1 / result), base);
}

double Power(double base, double exponent) {
  if (exponent == 0) return 1;
  if (base == 0 && exponent > 0) return 0;
  if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0)
    return IntPower(base, static_cast<int64_t>(exponent));
  return CheckedResult(std::exp(exponent * CheckedLn(base)), base, exponent);
}

// The op of a function of one float argument that keeps it a float: Op
// is a lambda type that computes it.
template <class Op>
void Unary(const TValueArgs& args, TValue& result) {
  double x = FloatOf(args[0]);
  result = TValue(CheckedResult(Op()(x), x));
}

}  // namespace

TValueOp TAbsFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) { result = TValue(std::fabs(FloatOf(a[0]))); };
}

// nearbyint rounds half to even in the default rounding mode.
TValueOp TRoundFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) { result = TValue(LowBits(std::nearbyint(FloatOf(a[0])))); };
}

TValueOp TTruncFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) { result = TValue(LowBits(std::trunc(FloatOf(a[0])))); };
}

TValueOp TIntFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) { result = TValue(std::trunc(FloatOf(a[0]))); };
}

TValueOp TFracFunc::ValueOp(int) const { return Unary<decltype([](double x) { return x - std::trunc(x); })>; }

TValueOp TExpFunc::ValueOp(int) const { return Unary<decltype([](double x) { return std::exp(x); })>; }

TValueOp TLnFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) { result = TValue(CheckedLn(FloatOf(a[0]))); };
}

TValueOp TPowerFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) { result = TValue(Power(FloatOf(a[0]), FloatOf(a[1]))); };
}

TValueOp TLogNFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) {
    double divisor = CheckedLog2(FloatOf(a[0]));
    if (divisor == 0) throw Exception(SZeroDivide);
    result = TValue(CheckedLog2(FloatOf(a[1])) / divisor);
  };
}

TValueOp TSqrFunc::ValueOp(int) const { return Unary<decltype([](double x) { return x * x; })>; }

TValueOp TSqrtFunc::ValueOp(int) const { return Unary<decltype([](double x) { return std::sqrt(x); })>; }

TValueOp TSinFunc::ValueOp(int) const { return Unary<decltype([](double x) { return std::sin(x); })>; }

TValueOp TCosFunc::ValueOp(int) const { return Unary<decltype([](double x) { return std::cos(x); })>; }

TValueOp TTanFunc::ValueOp(int) const { return Unary<decltype([](double x) { return std::tan(x); })>; }

void TPiFunc::Eval(int, const TArgList&, TValue& result) { result = TValue(std::numbers::pi); }

}  // namespace tarvel
