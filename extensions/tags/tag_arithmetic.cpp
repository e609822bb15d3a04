/*
 * Turns a tag's VALUE into a 32-bit integer and offers the functions that work on it.
 * ReadWholeNumber reports no error: unreadable text becomes 0, and the function then computes with
 * that 0. The functions share the TTagFunction signature so that each can serve as a template
 * argument.
 */
#include "extensions/tags/tag_arithmetic.h"

#include <cmath>

#include "rtl/number_format.h"

namespace tarvel {

int32_t ReadWholeNumber(std::string_view Value) {
  size_t start = Value.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  std::string text(Value.substr(start));
  // A sign goes with decimal digits only, and "x" is a hex prefix too.
  bool signed_ = text[0] == '+' || text[0] == '-';
  // Rejects a sign before a hex prefix, so "-$10" gives 0 rather than -16.
  if (signed_ && text.find_first_not_of("0123456789", 1) != std::string::npos) return 0;
  if (text[0] == 'x' || text[0] == 'X') text[0] = '$';
  int32_t x = 0;
  return TryStrToInt(text, x) ? x : 0;
}

namespace tag_math {

namespace {
constexpr long double kPi = 3.141592653589793238462643383279502884L;
// Beyond this, e^(2x) no longer fits and tanh is 1 to full precision.
constexpr long double kTanHLimit = 5678.22249441322L;
// Stands for an infinite inverse hyperbolic tangent.
constexpr long double kArcTanHLimit = 1.1E4932L;
}  // namespace

long double Sin(long double X) { return std::sin(X); }
long double Cos(long double X) { return std::cos(X); }
long double Tan(long double X) { return std::tan(X); }
long double Sqr(long double X) { return X * X; }  // exact: 62 bits fit the 64-bit mantissa
long double Sqrt(long double X) { return std::sqrt(X); }
// The product (1 - X) * (1 + X) keeps precision near 1 that 1 - X * X would lose. For X = -1 the
// root is 0 and atan2(0, -1) gives pi; for X = 2 the root of -3 is NaN, which carries through.
long double ArcCos(long double X) { return std::atan2(std::sqrt((1 - X) * (1 + X)), X); }
long double ArcSin(long double X) { return std::atan2(X, std::sqrt((1 - X) * (1 + X))); }
long double Cotan(long double X) { return 1 / std::tan(X); }
long double DegToRad(long double X) { return X * (kPi / 180); }
long double RadToDeg(long double X) { return X * (180 / kPi); }
long double GradToRad(long double X) { return X * (kPi / 200); }
long double RadToGrad(long double X) { return X * (200 / kPi); }
long double CycleToRad(long double X) { return X * (2 * kPi); }
long double RadToCycle(long double X) { return X / (2 * kPi); }
long double CosH(long double X) { return (std::exp(X) + std::exp(-X)) / 2; }
long double SinH(long double X) { return (std::exp(X) - std::exp(-X)) / 2; }

// Past the upper limit exp(2 * X) would be infinite and the quotient infinity / infinity NaN, so 1
// is returned directly.
long double TanH(long double X) {
  if (X > kTanHLimit) return 1;
  if (X < -kTanHLimit) return -1;
  long double e = std::exp(2 * X);
  return (e - 1) / (e + 1);
}

long double ArcCosH(long double X) {
  if (X <= 1) return 0;
  // The 1 no longer matters beside so large an X, so the result is ln(2X), split into two
  // logarithms.
  if (X > 1E10L) return std::log(2.0L) + std::log(X);
  return std::log(X + std::sqrt((X - 1) * (X + 1)));
}

// Works on the absolute value and restores the sign last. At a = 1 the formula would divide by
// zero, so from there on the limit stands in: X = -3 gives -kArcTanHLimit.
long double ArcTanH(long double X) {
  if (X == 0) return 0;
  long double a = std::fabs(X);
  long double r = a >= 1 ? kArcTanHLimit : std::log(1 + 2 * a / (1 - a)) / 2;
  return std::copysign(r, X);
}

long double LnXP1(long double X) { return std::log1p(X); }
long double Log10(long double X) { return std::log10(X); }
long double Log2(long double X) { return std::log2(X); }
// A tag's VALUE is already whole here, so Ceil and Floor return it unchanged.
long double Ceil(long double X) { return std::ceil(X); }
long double Floor(long double X) { return std::floor(X); }

}  // namespace tag_math

}  // namespace tarvel
