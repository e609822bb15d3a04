// The floating-point failures of the platform, as the arithmetic functions
// raise them: a result out of a function's domain ends the script instead
// of flowing on as NaN or infinity.
#pragma once

namespace tarvel {

inline constexpr const char* SInvalidOp = "Invalid floating point operation";
inline constexpr const char* SZeroDivide = "Floating point division by zero";
inline constexpr const char* SOverflow = "Floating point overflow";

// Raises when r is NaN or infinite although every input was finite: NaN is
// an invalid operation, infinity an overflow.
double CheckedResult(double r, double x, double y = 0);

}  // namespace tarvel
