// Reading the texts of number and character-code constants, and trimming
// the delimiters off a piece of HTML text.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarvel {

// Hexadecimal digits (without "$") as a 32-bit integer: at most eight
// significant digits, $80000000 to $FFFFFFFF becoming negative.
bool ParseHexConstant(std::string_view digits, int32_t& value);
// Decimal digits as a 32-bit signed integer (at most 2147483647).
bool ParseIntegerConstant(std::string_view digits, int32_t& value);
// Digits, optional "." fraction, optional exponent, read with "." whatever
// the locale; false when the value is beyond the 64-bit float's range.
bool ParseFloatConstant(std::string_view text, double& value);
// The HTML text of an accumulated piece: without the closing script
// delimiter at its front, the opening one at its end, and the final NUL.
std::string_view TrimHtmlText(std::string_view s);

}  // namespace tarvel
