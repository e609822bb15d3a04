/*
 * Runs Format over tables of formats and arguments and compares the whole result, or the whole
 * exception message, with the expected text. Settings are passed explicitly wherever separators or
 * currency matter, so those results do not depend on the process-wide settings. Failures fall into
 * two groups with separate messages: a directive that is malformed or does not suit its argument,
 * and a directive that finds no argument left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rtl/exception.h"
#include "rtl/format.h"

namespace tarvel {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// One table row. The failure table leaves text empty, because its expected message is built from
// the format.
struct FormatCase {
  const char* format;
  std::vector<TFormatArg> args;
  const char* text;
};

TEST(Format, Directives) {
  // An index also moves the position for later directives: "%1:s %0:s %s" takes b, then a, then
  // goes on to b. Each "*" uses up an argument before the value, so the five arguments 4, 7, 6, 1,
  // 2.25 are a width and its value, then a width, a precision and its value.
  const FormatCase cases[] = {
      {"a=%d b=%s", {1, "x"}, "a=1 b=x"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%.3d %.3d", {7, -7}, "007 -007"},
      {"%d", {int64_t{-9223372036854775807 - 1}}, "-9223372036854775808"},
      {"%u %u", {-1, 7u}, "4294967295 7"},
      {"%x %.4x %X", {255, 255, -1}, "FF 00FF FFFFFFFF"},
      {"%x", {int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-1234.5}, "-1.23E+003"},
      {"%f %.0f %.1f", {2.5, 2.5, 0.05}, "2.50 3 0.1"},
      {"%g %g %.3g", {1e15, 0.5, 1234.5}, "1E15 0.5 1.23E3"},
      {"%n", {1234567.125}, "1,234,567.13"},
      {"%m %.1m", {-5.0, 5.0}, "($5.00) $5.0"},
      {"%s|%.2s|%6s|%-4s|", {"abc", "abc", "abc", "ab"}, "abc|ab|   abc|ab  |"},
      {"100%%", {}, "100%"},
      {"no directive", {1}, "no directive"},
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"%*d|%-*.*f|", {4, 7, 6, 1, 2.25}, "   7|2.3   |"},
      {"%D %S", {5, "s"}, "5 s"},
      {"%8.3f", {3.14159}, "   3.142"},
      {"a=%d, b=", {1}, "a=1, b="},  // one piece of the script library's Format
  };
  TFormatSettings fs = EnglishFormatSettings();
  for (const auto& c : cases) EXPECT_EQ(Format(c.format, c.args, fs), c.text) << c.format;
}

TEST(Format, PointersAndSettings) {
  int x = 0;
  std::string p = Format("%p", {static_cast<const void*>(&x)});
  // The address changes from run to run, so only its shape is checked: two upper-case hexadecimal
  // digits for each byte of a pointer.
  EXPECT_EQ(p.size(), sizeof(void*) * 2);
  EXPECT_EQ(p.find_first_not_of("0123456789ABCDEF"), std::string::npos);

  TFormatSettings fs = EnglishFormatSettings();
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  fs.CurrencyString = "EUR";
  fs.CurrencyFormat = 3;
  // Only %m takes its decimals from here: 1234.5 becomes "1.235 EUR", while %n still writes two
  // decimals.
  fs.CurrencyDecimals = 0;
  EXPECT_EQ(Format("%f %n %m %g", {1.5, 1234.5, 1234.5, 0.25}, fs), "1,50 1.234,50 1.235 EUR 0,25");
}

void ExpectFailure(const char* format, const std::vector<TFormatArg>& args,
                   const std::string& text) {
  // The call sits in a lambda so that the matcher can catch the exception and compare its full
  // message.
  EXPECT_THAT([&] { Format(format, args, EnglishFormatSettings()); },
              ThrowsMessage<EConvertError>(StrEq(text)))
      << format;
}

TEST(Format, InvalidOrIncompatible) {
  const FormatCase cases[] = {
      {"%d", {1.5}, ""}, {"%x", {"1"}, ""},     {"%f", {1}, ""},         {"%s", {1}, ""},
      {"%p", {1}, ""},   {"%q", {1}, ""},       {"abc%", {1}, ""},       {"%5", {1}, ""},
      {"%-", {1}, ""},   {"%*d", {"x", 1}, ""}, {"%99999999d", {1}, ""}, {"%5-d", {1}, ""},
  };
  for (const auto& c : cases)
    ExpectFailure(c.format, c.args,
                  std::string("Format '") + c.format + "' invalid or incompatible with argument");
}

// Indexes count from zero, so "%2:d" asks for a third argument when there are two. In "%*d" the
// single 5 is used up as the width and nothing remains to print.
TEST(Format, NoArgument) {
  ExpectFailure("%d %d", {1}, "No argument for format '%d %d'");
  ExpectFailure("%s", {}, "No argument for format '%s'");
  ExpectFailure("%2:d", {1, 2}, "No argument for format '%2:d'");
  ExpectFailure("%*d", {5}, "No argument for format '%*d'");
}

}  // namespace
}  // namespace tarvel
