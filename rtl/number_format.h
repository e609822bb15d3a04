// Numbers to text and back, by the regional settings. Floating values are
// taken as long double because template arithmetic runs in extended
// precision and must be able to print its whole range (1.1E4932).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/format_settings.h"

namespace tarvel {

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// ffGeneral: `precision` significant digits (1..18), fixed notation when the
// decimal point falls within them and the value is at least 0.0001, else
// scientific with an exponent of at least `digits` (0..4) digits and no "+";
// trailing zeros dropped.
// ffExponent: d.ddd (precision digits) "E", sign, at least `digits` digits.
// ffFixed / ffNumber / ffCurrency: `digits` (0..18) decimals, rounded to at
// most `precision` significant digits; ffNumber groups thousands, ffCurrency
// places the currency string by CurrencyFormat / NegCurrFormat. When the
// whole part needs more than `precision` digits they fall back to ffGeneral.
// NaN and infinities give "NAN", "INF" and "-INF" in every layout.
std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings = FormatSettings());
// The general number format: 15 significant digits.
std::string FloatToStr(long double value, const TFormatSettings& settings = FormatSettings());
// An amount as currency values are kept: rounded to four decimals, then in
// the general layout (no currency symbol).
std::string CurrToStr(long double value, const TFormatSettings& settings = FormatSettings());

std::string IntToStr(int64_t value);
// Capital hex digits, zero-padded to at least `digits`. A negative 32-bit
// value is written as its 32-bit two's complement (IntToHex(-1, 2) is
// "FFFFFFFF"); the 64-bit overload writes 64-bit two's complement.
std::string IntToHex(int32_t value, int digits);
std::string IntToHex(int64_t value, int digits);

// Whole numbers: optional blanks before, optional sign, then decimal digits,
// "$" with hex digits, or "0x"/"0X" with hex digits; nothing may follow.
// Hex may use the full width of the type (StrToInt("$FFFFFFFF") is -1);
// decimal out of range fails. Failures raise EConvertError
// "'<text>' is not a valid integer value".
bool TryStrToInt(std::string_view text, int32_t& value);
int32_t StrToInt(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t fallback);
bool TryStrToInt64(std::string_view text, int64_t& value);
int64_t StrToInt64(std::string_view text);
int64_t StrToInt64Def(std::string_view text, int64_t fallback);

// Floating numbers: blanks around, optional sign, digits with the decimal
// separator, optional exponent ("E" or "e", optional sign, digits). No
// thousands separators. A value beyond the long double range fails.
// Failures raise EConvertError "'<text>' is not a valid floating point value".
bool TryStrToFloat(std::string_view text, long double& value,
                   const TFormatSettings& settings = FormatSettings());
long double StrToFloat(std::string_view text, const TFormatSettings& settings = FormatSettings());
long double StrToFloatDef(std::string_view text, long double fallback,
                          const TFormatSettings& settings = FormatSettings());

}  // namespace tarvel
