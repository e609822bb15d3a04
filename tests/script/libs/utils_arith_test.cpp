// The utility library's arithmetic, conversions and formatting, run as
// scripts through the compiler and the engine.
#include <gtest/gtest.h>

#include "tests/script/libs/lib_script.h"

namespace tarvel::testing {
namespace {

// These tests check the arithmetic, conversion and formatting functions by evaluating script
// expressions and comparing the printed text with the expected one. Check passes its table to
// CheckCases together with S, so the cases of one test share one engine. An expected text that
// begins with "! " is the message of a script error, which lets failing calls sit in the same
// table as succeeding ones.
class UtilsLib : public ::testing::Test {
protected:
  // The true goes with tables of bare expressions; the text tests pass false with whole statements
  // that call Send themselves.
  void Check(std::initializer_list<TCase> cases) { CheckCases(S, cases, true); }
  // Declared before S, so the fixed settings are constructed before the engine and destroyed after
  // it.
  TFixedSettings Settings;
  TLibScript S;
};

// Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Results outside 32 bits keep
// their low 32 bits: 5000000000 - 4294967296 = 705032704, and 2^63 + 4096 leaves 4096. Ten to the
// 300th is a multiple of 2^32 as a double, so nothing but 0 is left.
TEST_F(UtilsLib, RoundingAndTruncation) {
  Check({{"Round(2.5)", "2"},
         {"Round(-2.5)", "-2"},
         {"Round(3.5)", "4"},
         {"Round(-3.5)", "-4"},
         {"Round(2.4999)", "2"},
         {"Round(5000000000.0)", "705032704"},  // cut to the low 32 bits
         {"Trunc(-2.7)", "-2"},
         {"Trunc(2.7)", "2"},
         {"Trunc(-5000000000.0)", "-705032704"},
         {"Int(-2.7)", "-2"},
         {"Frac(-2.75)", "-0.75"},
         {"Abs(-3)", "3"},
         {"Abs(-2.5)", "2.5"},
         {"Trunc(9223372036854775808.0)", "0"},  // 2^63: beyond 64-bit integers too
         {"Trunc(9223372036854779904.0)", "4096"},
         {"Round(-9223372036854779904.0)", "-4096"},
         {"Round(Power(10.0, 300.0))", "0"}});
  // The table sees only the text 3, which an INTEGER would print as well, so the type is asked for
  // separately.
  EXPECT_EQ(S.Run("x := Abs(-3); Send(Type(x))"), "136");  // a FLOAT variable
}

// A zero exponent gives 1 even for base 0. A negative base is accepted with a whole exponent,
// (-2)^3 = -8, and refused with 0.5. LogN takes the base first; base 1, whose logarithm is 0, is
// reported as a division by zero.
TEST_F(UtilsLib, PowerLogarithmsAndDomainErrors) {
  Check({{"Power(2.0, 10.0)", "1024"},
         {"Power(2.0, -1.0)", "0.5"},
         {"Power(0.0, 3.0)", "0"},
         {"Power(5.0, 0.0)", "1"},
         {"Power(0.0, 0.0)", "1"},
         {"Power(-2.0, 3.0)", "-8"},
         {"Power(4.0, 0.5)", "2"},
         {"Power(10.0, -2.0)", "0.01"},
         {"LogN(2.0, 8.0)", "3"},
         {"LogN(10.0, 1000.0)", "3"},
         {"Sqr(1.5)", "2.25"},
         {"Sqrt(16.0)", "4"},
         {"Exp(0.0)", "1"},
         {"Ln(1.0)", "0"},
         {"Pi", "3.14159265358979"},
         {"Sin(0.0) + Cos(0.0) + Tan(0.0)", "1"},
         {"Ln(0.0)", "! Floating point division by zero"},
         {"Ln(-1.0)", "! Invalid floating point operation"},
         {"Sqrt(-1.0)", "! Invalid floating point operation"},
         {"Power(0.0, -1.0)", "! Floating point division by zero"},
         {"Power(-8.0, 0.5)", "! Invalid floating point operation"},
         {"Power(10.0, 400.0)", "! Floating point overflow"},
         {"LogN(1.0, 8.0)", "! Floating point division by zero"},
         {"LogN(2.0, 0.0)", "! Floating point division by zero"},
         {"Exp(1000.0)", "! Floating point overflow"},
         // FLOAT parameters take no INTEGER argument.
         {"Sqrt(4)", "! Function SQRT expects type FLOAT instead of type INTEGER at argument 1"}});
}

// StrToInt gives 0 for malformed text and for numbers beyond 32 bits, so its 0 is ambiguous;
// StrToIntDef returns the caller's default instead. IntToHex treats the digit count as a minimum
// and pads the 32-bit pattern with zeros, so -2 at width 10 is 00FFFFFFFE.
TEST_F(UtilsLib, WholeNumberConversions) {
  Check({{"StrToInt('12a')", "0"},
         {"StrToInt(' -42')", "-42"},
         {"StrToInt('$FF')", "255"},
         {"StrToInt('99999999999')", "0"},
         {"StrToIntDef('12a', 7)", "7"},
         {"StrToIntDef('12', 7)", "12"},
         {"IntToStr(-5)", "-5"},
         {"IntToHex(255, 4)", "00FF"},
         {"IntToHex(-1, 2)", "FFFFFFFF"},
         {"IntToHex(-2, 10)", "00FFFFFFFE"},
         {"IntToHex(171, 0)", "AB"}});
}

// FloatToStr changes to exponent form at 1E15 and below 0.0001. For FloatToStrf the arguments
// after the value are layout, precision and digits: layout 1 with 5 and 2 gives five significant
// digits and a two-digit exponent, while layouts 2 to 4 use the last argument as the number of
// decimals. Layout 5 is the first one refused.
TEST_F(UtilsLib, FloatLayouts) {
  Check({{"FloatToStr(0.1)", "0.1"},
         {"FloatToStr(1000000000000000.0)", "1E15"},
         {"FloatToStr(0.0001)", "0.0001"},
         {"FloatToStr(0.00001)", "1E-5"},
         {"FloatToStrf(1234.5678, 0, 6, 0)", "1234.57"},
         {"FloatToStrf(1234.5678, 1, 5, 2)", "1.2346E+03"},
         {"FloatToStrf(1234.5678, 2, 15, 2)", "1234.57"},
         {"FloatToStrf(1234.5678, 3, 15, 2)", "1,234.57"},
         {"FloatToStrf(-1234.5678, 4, 15, 2)", "($1,234.57)"},
         {"FloatToStrf(1.0, 5, 15, 2)", "! Invalid arg. (5)"}});
}

// A segment ends just before the next '%', so 'a=%d, b=%d!' is cut into 'a=%d, b=' and '%d!', and
// a single value prints "a=1, b=". For the same reason '%%' is no escape: its first '%' forms a
// segment of its own, which fails as soon as a value reaches it.
TEST_F(UtilsLib, FormatCutsTheTextIntoOneSegmentPerValue) {
  Check({{"Format('a=%d b=%s', 1, 'x')", "a=1 b=x"},
         {"Format('a=%d, b=%d!', 1)", "a=1, b="},
         {"Format('a=%d, b=%d!', 1, 2)", "a=1, b=2!"},
         {"Format('a=%d, b=%d!', 1, 2, 3)", "a=1, b=2!"},  // no text left for 3
         {"Format('text')", ""},
         {"Format('text', 1)", "text"},
         {"Format('%5.2f|', 3.14159)", " 3.14|"},
         {"Format('%x', -1)", "FFFFFFFF"},
         {"Format('%d%%', 5)", "5"},
         {"Format('%d%%', 5, 6)", "! Format '%' invalid or incompatible with argument"},
         {"Format('100%', 5)", "! Format '100%' invalid or incompatible with argument"},
         {"Format('<%d>', 'x')", "! Format '<%d>' invalid or incompatible with argument"},
         {"Format('%*d', 3)", "! No argument for format '%*d'"}});
  // A string value is cut as well: of 300 characters the first 255 come out.
  std::string long300(300, 'x');
  EXPECT_EQ(S.Eval("Format('%s', '" + long300 + "')"), std::string(255, 'x'));
}

}  // namespace
}  // namespace tarvel::testing
