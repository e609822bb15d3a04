#include "rtl/number_format.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "rtl/exception.h"

namespace tarvel {

namespace {

// A decimal view of a value: 0.d1d2d3... x 10^exponent, at most 18
// significant digits, no trailing zeros; zero has no digits.
struct FloatDigits {
  bool negative = false;
  int exponent = 0;
  std::string digits;
};

constexpr int kMaxPrecision = 18;
constexpr int kMaxExponentDigits = 4;

void StripTrailingZeros(FloatDigits& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

// The correctly rounded 18 digits. A value that a double holds exactly (as
// values read from databases and most script values are) takes the
// library's exact double conversion, many times faster than the long
// double printf; either gives the same digits. Whatever decimal point the
// process locale puts between them is skipped.
FloatDigits ToDigits(long double value) {
  char buf[64];
  long double magnitude = std::fabs(value);
  auto narrow = static_cast<double>(magnitude);
  if (static_cast<long double>(narrow) == magnitude) {
    auto end = std::to_chars(buf, buf + sizeof buf - 1, narrow, std::chars_format::scientific, kMaxPrecision - 1);
    *end.ptr = '\0';
  } else {
    std::snprintf(buf, sizeof buf, "%.*Le", kMaxPrecision - 1, magnitude);
  }
  FloatDigits d;
  d.negative = std::signbit(value);
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  d.exponent = *p ? std::atoi(p + 1) + 1 : 0;
  StripTrailingZeros(d);
  return d;
}

// ShortDigits for the usual values: prices, amounts, counts, a double with
// few decimals. With k decimals the value is n / 10^k for a whole n; the
// least k for which the nearest whole n reads back as the value gives the
// shortest digits, and n itself is them. Below 2^50 the product's rounding
// cannot make the nearest whole number the wrong one, and the division of
// two exact doubles is rounded as reading "n E-k" is. False when no k of
// at most `most` digits does.
bool FewDecimals(double magnitude, int most, FloatDigits& d) {
  constexpr double kExact = 1125899906842624.0;  // 2^50
  if (magnitude == 0) {
    d.digits.clear();
    d.exponent = 0;
    return true;
  }
  double scale = 1;
  for (int k = 0; k <= most; ++k, scale *= 10) {
    const double scaled = magnitude * scale;
    if (scaled >= kExact) return false;
    const double whole = std::nearbyint(scaled);
    if (whole == 0 || whole / scale != magnitude) continue;
    char buf[24];
    const char* end = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(whole)).ptr;
    d.digits.assign(buf, static_cast<size_t>(end - buf));
    d.exponent = int(d.digits.size()) - k;
    StripTrailingZeros(d);
    return int(d.digits.size()) <= most;
  }
  return false;
}

// The shortest digits that read back as the same double, when the value is
// a double and they are at most `most` digits (at most 15). Rounding the
// value's exact digits to `most` digits gives these same digits: a double's
// neighbours are closer than half a step of the 15th digit. Much cheaper
// than the 18 digits of ToDigits. False when another way is needed.
bool ShortDigits(long double value, int most, FloatDigits& d) {
  const long double magnitude = std::fabs(value);
  const auto narrow = static_cast<double>(magnitude);
  if (most > 15 || static_cast<long double>(narrow) != magnitude) return false;
  d.negative = std::signbit(value);
  if (FewDecimals(narrow, most, d)) return true;
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, narrow, std::chars_format::scientific).ptr;
  const char* p = buf;
  d.digits.clear();
  for (; p < end && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  if (int(d.digits.size()) > most) return false;
  int exponent = 0;
  if (p < end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
  d.exponent = exponent + 1;
  StripTrailingZeros(d);
  return true;
}

// Keeps `count` significant digits, rounding half away from zero on the
// decimal digits (so 0.125 to two decimals is 0.13, as users expect).
void RoundDigits(FloatDigits& d, int count) {
  if (count >= int(d.digits.size())) return;
  if (count < 0) {
    d.digits.clear();
    StripTrailingZeros(d);
    return;
  }
  bool up = d.digits[count] >= '5';
  d.digits.resize(count);
  for (int i = count - 1; up && i >= 0; --i) {
    up = d.digits[i] == '9';
    d.digits[i] = up ? '0' : char(d.digits[i] + 1);
  }
  if (up) {
    d.digits.insert(d.digits.begin(), '1');
    ++d.exponent;
  }
  StripTrailingZeros(d);
}

char DigitAt(const FloatDigits& d, int index) {
  return index >= 0 && index < int(d.digits.size()) ? d.digits[index] : '0';
}

std::string ExponentText(int exponent, bool plusSign, int minDigits) {
  std::string digits = std::to_string(std::abs(exponent));
  if (int(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  return std::string("E") + (exponent < 0 ? "-" : plusSign ? "+" : "") + digits;
}

// One digit, then `fraction` more (or all that remain when -1), then E.
std::string ScientificText(const FloatDigits& d, int fraction, bool plusSign, int expDigits,
                           char sep) {
  std::string out(1, DigitAt(d, 0));
  if (fraction < 0) fraction = std::max(0, int(d.digits.size()) - 1);
  if (fraction > 0) out += sep;
  for (int i = 1; i <= fraction; ++i) out += DigitAt(d, i);
  return out + ExponentText(d.digits.empty() ? 0 : d.exponent - 1, plusSign, expDigits);
}

// The whole part (with thousands groups when `thousands` is not '\0') and
// `decimals` fraction digits (all that remain when -1).
std::string FixedText(const FloatDigits& d, int decimals, char sep, char thousands) {
  std::string whole;
  for (int i = 0; i < d.exponent; ++i) {
    if (thousands && i > 0 && (d.exponent - i) % 3 == 0) whole += thousands;
    whole += DigitAt(d, i);
  }
  if (whole.empty()) whole = "0";
  if (decimals < 0) decimals = std::max(0, int(d.digits.size()) - d.exponent);
  if (decimals == 0) return whole;
  whole += sep;
  for (int i = 0; i < decimals; ++i) whole += DigitAt(d, d.exponent + i);
  return whole;
}

std::string Signed(const FloatDigits& d, std::string text) {
  return d.negative && !d.digits.empty() ? "-" + text : text;
}

std::string GeneralText(FloatDigits d, int precision, int expDigits, char sep) {
  RoundDigits(d, precision);
  if (d.exponent > precision || d.exponent < -3)
    return Signed(d, ScientificText(d, -1, false, expDigits, sep));
  return Signed(d, FixedText(d, -1, sep, '\0'));
}

// Fixed, number and currency layouts share this: `digits` decimals, at most
// `precision` significant digits, general layout for whole parts too long.
bool RoundForFixed(FloatDigits& d, int precision, int digits) {
  if (d.exponent > precision) return false;
  RoundDigits(d, std::min(precision, d.exponent + digits));
  return true;
}

std::string CurrencyText(const std::string& amount, bool negative, const TFormatSettings& fs) {
  static const char* const positive[4] = {"$1", "1$", "$ 1", "1 $"};
  static const char* const negativeForms[16] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                                "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                                "$ -1", "1- $", "($ 1)", "(1 $)"};
  const char* pattern = negative ? negativeForms[std::clamp(fs.NegCurrFormat, 0, 15)]
                                 : positive[std::clamp(fs.CurrencyFormat, 0, 3)];
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (*p == '$')
      out += fs.CurrencyString;
    else if (*p == '1')
      out += amount;
    else
      out += *p;
  }
  return out;
}

std::string SpecialText(long double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

}  // namespace

std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
  if (!std::isfinite(value)) return SpecialText(value);
  precision = std::clamp(precision, 1, kMaxPrecision);
  char sep = settings.DecimalSeparator;
  FloatDigits d;
  if (format == TFloatFormat::ffGeneral && ShortDigits(value, precision, d))
    return GeneralText(d, precision, std::clamp(digits, 0, kMaxExponentDigits), sep);
  d = ToDigits(value);
  if (format == TFloatFormat::ffGeneral || format == TFloatFormat::ffExponent) {
    digits = std::clamp(digits, 0, kMaxExponentDigits);
    if (format == TFloatFormat::ffGeneral) return GeneralText(d, precision, digits, sep);
    RoundDigits(d, precision);
    return Signed(d, ScientificText(d, precision - 1, true, digits, sep));
  }
  digits = std::clamp(digits, 0, kMaxPrecision);
  if (!RoundForFixed(d, precision, digits)) return GeneralText(d, precision, 0, sep);
  if (format == TFloatFormat::ffFixed) return Signed(d, FixedText(d, digits, sep, '\0'));
  std::string amount = FixedText(d, digits, sep, settings.ThousandSeparator);
  if (format == TFloatFormat::ffNumber) return Signed(d, amount);
  return CurrencyText(amount, d.negative && !d.digits.empty(), settings);
}

std::string FloatToStr(long double value, const TFormatSettings& settings) {
  return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, settings);
}

std::string CurrToStr(long double value, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return SpecialText(value);
  FloatDigits d = ToDigits(value);
  RoundDigits(d, std::min(kMaxPrecision, d.exponent + 4));
  return GeneralText(d, kMaxPrecision, 0, settings.DecimalSeparator);
}

// ---- Integers -------------------------------------------------------------

std::string IntToStr(int64_t value) { return std::to_string(value); }

namespace {

// Padding beyond this is refused rather than attempted, so that a script
// cannot ask for a gigabyte of zeros.
constexpr int kMaxHexDigits = 4096;

std::string HexText(uint64_t value, int digits) {
  if (digits > kMaxHexDigits)
    throw EConvertError("Invalid digit count " + std::to_string(digits) + " for IntToHex");
  char buf[24];
  int n = std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
  return digits > n ? std::string(digits - n, '0') + buf : std::string(buf);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int DigitIn(char c, unsigned base) {
  int digit = HexDigit(c);
  return digit >= 0 && unsigned(digit) < base ? digit : -1;
}

// Reads a whole number of `bits` width: leading spaces, sign, "$" or "0x"
// for hex, digits to the end. Hex may fill the unsigned range and wraps
// (as hex literals of that width do); decimal must fit the signed range.
bool ParseInteger(std::string_view text, int bits, int64_t& value) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  unsigned base = 10;
  if (i < text.size() && text[i] == '$')
    base = 16, i += 1;
  else if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X")
    base = 16, i += 2;
  if (i == text.size()) return false;
  uint64_t limit = base == 16 ? (bits == 64 ? UINT64_MAX : (uint64_t(1) << bits) - 1)
                              : (uint64_t(1) << (bits - 1)) - (negative ? 0 : 1);
  uint64_t u = 0;
  for (; i < text.size(); ++i) {
    int digit = DigitIn(text[i], base);
    if (digit < 0 || u > (limit - digit) / base) return false;
    u = u * base + digit;
  }
  uint64_t result = negative ? 0 - u : u;
  value = bits == 64 ? static_cast<int64_t>(result) : static_cast<int32_t>(uint32_t(result));
  return true;
}

[[noreturn]] void RaiseNotInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

template <typename T>
bool TryParse(std::string_view text, T& value) {
  int64_t v;
  if (!ParseInteger(text, int(sizeof(T) * 8), v)) return false;
  value = static_cast<T>(v);
  return true;
}

template <typename T>
T ParseOrRaise(std::string_view text) {
  T value;
  if (!TryParse(text, value)) RaiseNotInteger(text);
  return value;
}

template <typename T>
T ParseOrDefault(std::string_view text, T fallback) {
  T value;
  return TryParse(text, value) ? value : fallback;
}

}  // namespace

bool TryStrToInt(std::string_view text, int32_t& value) { return TryParse(text, value); }
int32_t StrToInt(std::string_view text) { return ParseOrRaise<int32_t>(text); }
int32_t StrToIntDef(std::string_view text, int32_t fallback) {
  return ParseOrDefault(text, fallback);
}
bool TryStrToInt64(std::string_view text, int64_t& value) { return TryParse(text, value); }
int64_t StrToInt64(std::string_view text) { return ParseOrRaise<int64_t>(text); }
int64_t StrToInt64Def(std::string_view text, int64_t fallback) {
  return ParseOrDefault(text, fallback);
}

std::string IntToHex(int32_t value, int digits) { return HexText(uint32_t(value), digits); }
std::string IntToHex(int64_t value, int digits) { return HexText(uint64_t(value), digits); }

// ---- Floating numbers -----------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Copies a run of digits; returns how many.
size_t CopyDigits(std::string_view text, size_t& i, std::string& out) {
  size_t start = i;
  while (i < text.size() && IsDigit(text[i])) out += text[i++];
  return i - start;
}

// Rewrites the text in the C notation, so that the conversion does not
// depend on the process locale; false when it is not a number.
bool ToCNotation(std::string_view text, char decimalSeparator, std::string& out) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
  size_t mantissa = CopyDigits(text, i, out);
  if (i < text.size() && text[i] == decimalSeparator) {
    out += '.';
    mantissa += CopyDigits(text, ++i, out);
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    out += 'e';
    if (++i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
    if (CopyDigits(text, i, out) == 0) return false;
  }
  return i == text.size();
}

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

[[noreturn]] void RaiseNotFloat(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace

bool TryStrToFloat(std::string_view text, long double& value, const TFormatSettings& settings) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  std::string c;
  if (!ToCNotation(text.substr(first, text.find_last_not_of(' ') - first + 1),
                   settings.DecimalSeparator, c))
    return false;
  errno = 0;
  long double v = strtold_l(c.c_str(), nullptr, CLocale());
  if (errno == ERANGE && std::isinf(v)) return false;
  value = v;
  return true;
}

long double StrToFloat(std::string_view text, const TFormatSettings& settings) {
  long double value;
  if (!TryStrToFloat(text, value, settings)) RaiseNotFloat(text);
  return value;
}

long double StrToFloatDef(std::string_view text, long double fallback,
                          const TFormatSettings& settings) {
  long double value;
  return TryStrToFloat(text, value, settings) ? value : fallback;
}

}  // namespace tarvel
