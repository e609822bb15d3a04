/*
 * Checks number-to-text and text-to-number conversions in both directions, including rounding,
 * separators, currency layouts, hexadecimal and rejected input. Tables pin single results, while
 * two randomized tests compare many doubles with a reference: the C library's output in one, the
 * exponent layout in the other. Both use fixed seeds, so a failure can be repeated. The reading
 * tests also check that a failed Try call leaves its output variable as it was.
 */
#include "rtl/number_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <limits>

#include "rtl/exception.h"

namespace tarvel {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Starts from the English settings and changes only what the tests need. CurrencyFormat 3 gives
// "1,50 EUR" and NegCurrFormat 8 gives "-1,50 EUR".
TFormatSettings German() {
  TFormatSettings fs = EnglishFormatSettings();
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  fs.CurrencyString = "EUR";
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  return fs;
}

// The value is a long double so that the table can hold 1.1e4932, far beyond the range of a
// double.
struct GeneralCase {
  long double value;
  const char* text;
};

TEST(FloatToStr, GeneralNumberFormat) {
  const GeneralCase cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {100, "100"},
      {123.456, "123.456"},
      {1.0L / 3, "0.333333333333333"},
      {-2.0L / 3, "-0.666666666666667"},
      {0.1 + 0.2, "0.3"},  // double noise beyond 15 digits disappears
      {1e15, "1E15"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.5, "1E15"},  // rounds up into scientific notation
      {0.0001, "0.0001"},
      {0.00009999, "9.999E-5"},
      {-1.5e-5, "-1.5E-5"},
      {1.25e20, "1.25E20"},
      {1e-300, "1E-300"},
      {1.1e4932L, "1.1E4932"},
  };
  TFormatSettings fs = EnglishFormatSettings();
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value, fs), c.text) << c.text;
}

// Values a double holds exactly are converted by a faster route than the
// others; both must give the C library's correctly rounded 18 digits.
TEST(FloatToStr, DoublesGiveTheDigitsOfTheLongDoubleConversion) {
  std::mt19937_64 random(7);
  TFormatSettings fs = EnglishFormatSettings();
  for (int i = 0; i < 20000; ++i) {
    double value;
    uint64_t bits = random();
    if (i % 2) std::memcpy(&value, &bits, sizeof value);  // every exponent
    else value = static_cast<double>(bits % 2000001) / 8 - 125000;  // short decimals, integers
    // Random bits can form a NaN or an infinity, which have no digits to compare, and the other
    // branch can give zero.
    if (!std::isfinite(value) || value == 0) continue;
    char expected[64];
    // "%.17LE" writes one digit, the point and 17 more digits, so the "E" is at offset 19 and the
    // exponent's sign at offset 20. The slices below rely on these offsets.
    std::snprintf(expected, sizeof expected, "%.17LE", static_cast<long double>(std::fabs(value)));
    std::string digits(expected, 1), text = FloatToStrF(std::fabs(value), TFloatFormat::ffExponent, 18, 0, fs);
    digits += std::string(expected + 2, expected + 19);
    int exponent = std::atoi(expected + 20);
    // The C library pads the exponent to at least two digits, but FloatToStrF with digits 0 does
    // not: "E+00" has to become "E+0" before the texts can match.
    std::string want = digits.substr(0, 1) + "." + digits.substr(1) + "E" + (exponent < 0 ? "-" : "+") +
                       std::to_string(std::abs(exponent));
    ASSERT_EQ(text, want) << expected;
  }
}

// A number's text as its significant digits and the power of ten of the
// first: "-0.0125" and "-1.25E-2" both give "-125@-1".
std::string Normalized(const std::string& text) {
  std::string digits;
  // A point of -1 means that no "." has been seen yet.
  int point = -1, exponent = 0;
  size_t i = text[0] == '-' ? 1 : 0;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (text[i] == '.') point = int(digits.size());
    else digits += text[i];
  }
  if (i < text.size()) exponent = std::atoi(text.c_str() + i + 1);
  // Without a point, the number ends after its last digit. "100" gives point 3 and "1E2" gives 1 +
  // 2, so both end up as "1@3".
  if (point < 0) point = int(digits.size());
  while (!digits.empty() && digits[0] == '0') digits.erase(0, 1), --point;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  // Stripping zeros leaves nothing of a zero, whatever its layout, and this early return drops any
  // sign and exponent too.
  if (digits.empty()) return "0";
  return (text[0] == '-' ? "-" : "") + digits + "@" + std::to_string(point + exponent);
}

// The general layout of a double takes the shortest digits that read back
// as it when they are few enough; they must be the digits that rounding the
// exact 18 digits (the exponent layout's way) gives, at every precision.
TEST(FloatToStr, GeneralLayoutOfDoublesRoundsLikeTheEighteenDigits) {
  std::mt19937_64 random(11);
  TFormatSettings fs = EnglishFormatSettings();
  for (int i = 0; i < 30000; ++i) {
    double value;
    const uint64_t bits = random();
    // The three kinds are arbitrary bit patterns, amounts from -10000.00 to 10000.00, and whole
    // numbers of up to 15 digits scaled by a power of ten from -20 to 20.
    switch (i % 3) {
      case 0: std::memcpy(&value, &bits, sizeof value); break;  // every exponent
      case 1: value = static_cast<double>(int64_t(bits % 2000001) - 1000000) / 100; break;  // prices
      default: value = static_cast<double>(bits % 1000000000000000) * std::pow(10.0, int(bits % 41) - 20);
    }
    if (!std::isfinite(value)) continue;
    // The top five bits give 0 to 31, which the remainder folds into a precision from 1 to 15.
    const int precision = 1 + int(bits >> 59) % 15;
    const std::string general = FloatToStrF(value, TFloatFormat::ffGeneral, precision, 0, fs);
    const std::string exact = FloatToStrF(value, TFloatFormat::ffExponent, precision, 0, fs);
    // The layouts differ even when the digits agree, as in "1234.57" and "1.23457E+3", so both
    // texts are normalized before they are compared.
    ASSERT_EQ(Normalized(general), Normalized(exact)) << general << " " << exact << " precision " << precision;
  }
}

TEST(FloatToStr, UsesDecimalSeparatorAndSpellsSpecialValues) {
  EXPECT_EQ(FloatToStr(-1.5, German()), "-1,5");
  EXPECT_EQ(FloatToStr(1.5e-7, German()), "1,5E-7");
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FloatToStr(HUGE_VALL), "INF");
  // An infinity gets neither the currency symbol nor the brackets of a negative amount.
  EXPECT_EQ(FloatToStrF(-HUGE_VALL, TFloatFormat::ffCurrency, 15, 2), "-INF");
}

// The meaning of digits depends on the layout: the least number of exponent digits for ffGeneral
// and ffExponent, the number of decimals for the other three. So 1234.5678 with precision 4 and
// digits 2 gives "1.235E+03" in ffExponent.
struct LayoutCase {
  long double value;
  TFloatFormat format;
  int precision, digits;
  const char* text;
};

TEST(FloatToStrF, FiveLayouts) {
  using F = TFloatFormat;
  // Precision is applied before the decimals are filled in: 1.23456 with precision 3 becomes 1.23,
  // and four decimals then pad it to "1.2300". The sign is settled after rounding, so -0.001 as
  // currency gives "$0.00" without brackets.
  const LayoutCase cases[] = {
      {1234.5678, F::ffGeneral, 6, 0, "1234.57"},
      {1234.5678, F::ffGeneral, 2, 0, "1.2E3"},
      {1234.5678, F::ffGeneral, 2, 3, "1.2E003"},
      {1234.5678, F::ffExponent, 4, 2, "1.235E+03"},
      {-0.00012, F::ffExponent, 3, 0, "-1.20E-4"},
      {0, F::ffExponent, 3, 1, "0.00E+0"},
      {1234.5678, F::ffFixed, 15, 2, "1234.57"},
      {0.125, F::ffFixed, 15, 2, "0.13"},  // halves go away from zero
      {2.5, F::ffFixed, 15, 0, "3"},
      {-0.001, F::ffFixed, 15, 2, "0.00"},  // no "-0.00"
      {999.996, F::ffFixed, 15, 2, "1000.00"},
      {1.23456, F::ffFixed, 3, 4, "1.2300"},  // precision limits significant digits
      {1e20, F::ffFixed, 15, 2, "1E20"},      // whole part longer than precision
      {1234567.891, F::ffNumber, 15, 2, "1,234,567.89"},
      {-123456, F::ffNumber, 15, 0, "-123,456"},
      {999, F::ffNumber, 15, 1, "999.0"},
      {0.5, F::ffNumber, 15, 0, "1"},
      {1234.5, F::ffCurrency, 15, 2, "$1,234.50"},
      {-1234.5, F::ffCurrency, 15, 2, "($1,234.50)"},
      {-0.001, F::ffCurrency, 15, 2, "$0.00"},
  };
  TFormatSettings fs = EnglishFormatSettings();
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, fs), c.text) << c.text;
}

TEST(FloatToStrF, NumberAndCurrencyFollowSettings) {
  TFormatSettings fs = German();
  EXPECT_EQ(FloatToStrF(1234567.5, TFloatFormat::ffNumber, 15, 2, fs), "1.234.567,50");
  EXPECT_EQ(FloatToStrF(1.5, TFloatFormat::ffCurrency, 15, 2, fs), "1,50 EUR");
  EXPECT_EQ(FloatToStrF(-1.5, TFloatFormat::ffCurrency, 15, 2, fs), "-1,50 EUR");
  // A NUL separator turns grouping off instead of being written into the text.
  fs.ThousandSeparator = '\0';
  EXPECT_EQ(FloatToStrF(1234567.5, TFloatFormat::ffNumber, 15, 1, fs), "1234567,5");

  // The position in this array is the NegCurrFormat value that must produce the text, so the order
  // of the entries matters.
  const char* negative[16] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
                              "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
  fs = EnglishFormatSettings();
  for (int i = 0; i < 16; ++i) {
    fs.NegCurrFormat = i;
    EXPECT_EQ(FloatToStrF(-1, TFloatFormat::ffCurrency, 15, 0, fs), negative[i]) << i;
  }
  const char* positive[4] = {"$1", "1$", "$ 1", "1 $"};
  for (int i = 0; i < 4; ++i) {
    fs.CurrencyFormat = i;
    EXPECT_EQ(FloatToStrF(1, TFloatFormat::ffCurrency, 15, 0, fs), positive[i]) << i;
  }
}

// The four decimals are an upper limit, not padding: -10 stays "-10". No currency symbol is added.
TEST(CurrToStr, KeepsFourDecimals) {
  EXPECT_EQ(CurrToStr(1.23456, EnglishFormatSettings()), "1.2346");
  EXPECT_EQ(CurrToStr(-10, EnglishFormatSettings()), "-10");
}

// The second argument is a minimum width and never cuts digits: 0x1234 with width 2 stays "1234".
// The argument's type sets the length of a negative number, 8 digits for int and 16 for int64_t.
// An enormous width throws.
TEST(IntToHex, PadsAndWritesTwosComplement) {
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0, 0), "0");
  EXPECT_EQ(IntToHex(0x1234, 2), "1234");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
  EXPECT_THROW(IntToHex(1, 1 << 30), EConvertError);
}

// Hexadecimal input may fill all 32 bits and is read as two's complement, so "$FFFFFFFF" is -1.
// Decimal input must fit the signed range.
TEST(StrToInt, AcceptedForms) {
  const std::pair<const char*, int32_t> cases[] = {
      {"31", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$1F", 31},
      {"+7", 7},
      {"-7", -7},
      {"  12", 12},
      {"-$10", -16},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"0x80000000", INT32_MIN},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToInt(text), value) << text;
}

TEST(StrToInt, RejectedForms) {
  // Leading blanks are accepted by StrToInt but trailing ones are not, nor is a blank after the
  // sign. "$100000000" fails because it needs 33 bits.
  const char* cases[] = {"",    " ",   "0x",   "$",   "-",          "12a",         "12 ",
                         "1 2", "- 5", "0x1G", "1.0", "2147483648", "-2147483649", "$100000000",
                         "x1F", "1e3"};
  for (const char* text : cases) {
    // The 99 is a marker: it must still be there after each failed call.
    int32_t value = 99;
    EXPECT_FALSE(TryStrToInt(text, value)) << text;
    EXPECT_EQ(value, 99) << text;
  }
  EXPECT_EQ(StrToIntDef("12a", 7), 7);
  EXPECT_THAT([&] { StrToInt("12a"); },
              ThrowsMessage<EConvertError>(StrEq("'12a' is not a valid integer value")));
}

TEST(StrToInt64, FullRange) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64("0x100000000"), int64_t{1} << 32);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  // Sixteen hexadecimal digits fill 64 bits, so this 17-digit value no longer fits.
  EXPECT_THROW(StrToInt64("$10000000000000000"), EConvertError);
  EXPECT_EQ(StrToInt64Def("", -5), -5);
}

TEST(StrToFloat, ReadsWithTheDecimalSeparator) {
  TFormatSettings en = EnglishFormatSettings(), de = German();
  // Unlike integers, floating point text may have blanks on both sides, and digits may be missing
  // on one side of the point.
  const std::pair<const char*, long double> cases[] = {
      {"1.5", 1.5}, {" -2.5e3 ", -2500}, {".5", 0.5}, {"5.", 5}, {"+1E-2", 0.01L}, {"0", 0}};
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToFloat(text, en), value) << text;
  EXPECT_EQ(StrToFloat("1,5", de), 1.5);
  EXPECT_EQ(StrToFloat("1.1E4932", en), 1.1E4932L);

  // Thousand separators are refused on input, as are the words for infinity and NaN, although
  // FloatToStr writes such words. "1e5000" is out of range and fails instead of turning into an
  // infinity.
  const char* bad[] = {"",       "  ",  "e5",  "1e",      "1e+", "1,5", "1.2.3", "abc",
                       "1e5000", "--1", ". 5", "1,000.5", "inf", "nan", "0x10"};
  for (const char* text : bad) {
    long double value = 42;
    EXPECT_FALSE(TryStrToFloat(text, value, en)) << text;
    EXPECT_EQ(value, 42) << text;
  }
  long double v;
  EXPECT_FALSE(TryStrToFloat("1.5", v, de));
  EXPECT_EQ(StrToFloatDef("x", 2.5, en), 2.5);
  EXPECT_THAT([&] { StrToFloat("1,5", en); },
              ThrowsMessage<EConvertError>(StrEq("'1,5' is not a valid floating point value")));
}

TEST(StrToFloat, ReadsBackWhatFloatToStrWrites) {
  TFormatSettings de = German();
  for (long double x : {123.456L, -1.5e-5L, 1e15L, 0.0001L, 1.0L / 7, 6.02214076e23L}) {
    // FloatToStr keeps 15 digits, so 1/7 comes back as 0.142857142857143 and not exactly.
    // Comparing the ratio with 1 makes one tolerance fit both tiny and huge values.
    long double back = StrToFloat(FloatToStr(x, de), de);
    EXPECT_NEAR(static_cast<double>(back / x), 1.0, 1e-14) << static_cast<double>(x);
  }
}

}  // namespace
}  // namespace tarvel
