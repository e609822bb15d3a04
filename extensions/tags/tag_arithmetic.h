// The arithmetic of the template tags: functions of a whole number, worked
// out in extended (80-bit) precision. Results outside a function's domain
// or range are NaN or infinite, and are written as "NAN", "INF" or "-INF"
// rather than failing the page: the author sees the problem in place.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarvel {

using TTagFunction = long double (*)(long double X);

// VALUE read as a whole number: optional leading spaces, then either a
// decimal with an optional sign that fits 32 bits, or up to eight hex
// digits (a 32-bit pattern) after "$", "x" or "0x". Anything else, the
// empty text and fractions included, is 0.
int32_t ReadWholeNumber(std::string_view Value);

namespace tag_math {
long double Sin(long double X);
long double Cos(long double X);
long double Tan(long double X);
// The square of a 32-bit whole number, formed without wrapping around.
long double Sqr(long double X);
long double Sqrt(long double X);
long double ArcCos(long double X);
long double ArcSin(long double X);
long double Cotan(long double X);
long double DegToRad(long double X);
long double RadToDeg(long double X);
long double GradToRad(long double X);
long double RadToGrad(long double X);
long double CycleToRad(long double X);
long double RadToCycle(long double X);
long double CosH(long double X);
long double SinH(long double X);
long double TanH(long double X);
long double ArcCosH(long double X);
long double ArcTanH(long double X);
long double LnXP1(long double X);
long double Log10(long double X);
long double Log2(long double X);
long double Ceil(long double X);
long double Floor(long double X);
}  // namespace tag_math

}  // namespace tarvel
