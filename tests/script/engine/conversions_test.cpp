/*
 * Checks how a script value turns into text, integer, float and Boolean, and which values refuse.
 * Each table row passes through four small helpers that reduce a conversion to a string, so one
 * comparison covers a result as well as a refusal. Number texts depend on the shared format
 * settings, so every test holds a guard that installs a known decimal separator and puts the
 * former settings back at its end.
 */
#include "script/engine/value_convert.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rtl/format_settings.h"
#include "script/engine/script_errors.h"

namespace tarvel {
namespace {

// Marks a refused conversion in the expected columns; this works as long as no row has the same
// text as a real result.
constexpr const char* kFails = "<fails>";

// Runs one conversion and gives its text, or kFails when it raises ERTE. Any other exception
// passes through and fails the test.
template <class F>
std::string Outcome(F convert) {
  try {
    return convert();
  } catch (const ERTE& e) {
    // A different message is recorded as a failure without ending the helper, so the other columns
    // of the row are still compared.
    EXPECT_STREQ(e.what(), "Invalid variant type conversion");
    return kFails;
  }
}

std::string AsText(const TValue& v) { return Outcome([&] { return ValueToText(v); }); }
std::string AsInteger(const TValue& v) { return Outcome([&] { return std::to_string(ValueToInteger(v)); }); }
// Goes back to text through FloatToText, so the Float column holds the printed number: "-1e3" is
// expected as -1000.
std::string AsFloat(const TValue& v) { return Outcome([&] { return FloatToText(ValueToFloat(v)); }); }
std::string AsBoolean(const TValue& v) {
  return Outcome([&] { return std::string(ValueToBoolean(v) ? "true" : "false"); });
}

// Sets the regional settings a test needs and puts the old ones back.
class WithDecimalSeparator {
public:
  // The old settings are copied in the initializer list, before the body replaces them.
  explicit WithDecimalSeparator(char separator) : saved_(FormatSettings()) {
    TFormatSettings s = EnglishFormatSettings();
    s.DecimalSeparator = separator;
    // The two separators must differ: a decimal ',' takes '.' for thousands, anything else takes
    // ','.
    s.ThousandSeparator = separator == ',' ? '.' : ',';
    SetFormatSettings(s);
  }
  ~WithDecimalSeparator() { SetFormatSettings(saved_); }

private:
  TFormatSettings saved_;
};

// Rows fill these fields by position, and four of them are strings, so a changed order would still
// compile but compare the wrong columns.
struct TConversionCase {
  TValue Value;
  std::string Text, Integer, Float, Boolean;
};

class Conversions : public ::testing::TestWithParam<TConversionCase> {
protected:
  // Built anew for each row before the test body runs, so the '.' in the expected texts holds
  // under any regional settings.
  WithDecimalSeparator point_{'.'};
};

TEST_P(Conversions, FollowTheVariantRules) {
  const TConversionCase& c = GetParam();
  EXPECT_EQ(AsText(c.Value), c.Text);
  EXPECT_EQ(AsInteger(c.Value), c.Integer);
  EXPECT_EQ(AsFloat(c.Value), c.Float);
  EXPECT_EQ(AsBoolean(c.Value), c.Boolean);
}

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding comes before the range
// check, so 2147483647.4 still fits while 2147483647.5 becomes 2147483648 and fails. Floats print
// with 15 significant digits, which turns 0.1 + 0.2 into 0.3. An empty value counts as 0, but an
// empty text is refused. The lowest integer is written as a subtraction because the literal
// 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(Table, Conversions, ::testing::Values(
    //              value                 text                  integer        float               Boolean
    TConversionCase{TValue(),             "",                   "0",           "0",                "false"},
    TConversionCase{TValue(42),           "42",                 "42",          "42",               "true"},
    TConversionCase{TValue(-2147483647 - 1), "-2147483648",     "-2147483648", "-2147483648",      "true"},
    TConversionCase{TValue(0),            "0",                  "0",           "0",                "false"},
    TConversionCase{TValue(true),         "-1",                 "-1",          "-1",               "true"},
    TConversionCase{TValue(false),        "0",                  "0",           "0",                "false"},
    TConversionCase{TValue(2.5),          "2.5",                "2",           "2.5",              "true"},
    TConversionCase{TValue(3.5),          "3.5",                "4",           "3.5",              "true"},
    TConversionCase{TValue(-2.5),         "-2.5",               "-2",          "-2.5",             "true"},
    TConversionCase{TValue(0.0),          "0",                  "0",           "0",                "false"},
    TConversionCase{TValue(-0.0),         "0",                  "0",           "0",                "false"},
    TConversionCase{TValue(1.0 / 3),      "0.333333333333333",  "0",           "0.333333333333333", "true"},
    TConversionCase{TValue(0.1 + 0.2),    "0.3",                "0",           "0.3",              "true"},
    TConversionCase{TValue(1e20),         "1E+20",              kFails,        "1E+20",            "true"},
    TConversionCase{TValue(1e100),        "1E+100",             kFails,        "1E+100",           "true"},
    TConversionCase{TValue(1.5e-7),       "1.5E-07",            "0",           "1.5E-07",          "true"},
    TConversionCase{TValue(0.0001),       "0.0001",             "0",           "0.0001",           "true"},
    TConversionCase{TValue(0.00001),      "1E-05",              "0",           "1E-05",            "true"},
    TConversionCase{TValue(1e15),         "1E+15",              kFails,        "1E+15",            "true"},
    TConversionCase{TValue(123456789012345.0), "123456789012345", kFails,      "123456789012345",  "true"},
    TConversionCase{TValue(2147483647.4), "2147483647.4",       "2147483647",  "2147483647.4",     "true"},
    TConversionCase{TValue(2147483647.5), "2147483647.5",       kFails,        "2147483647.5",     "true"},
    TConversionCase{TValue(std::nan("")), "NAN",                kFails,        "NAN",              "true"},
    TConversionCase{TValue(" 42 "),       " 42 ",               "42",          "42",               "true"},
    TConversionCase{TValue("4.5"),        "4.5",                "4",           "4.5",              "true"},
    TConversionCase{TValue("-1e3"),       "-1e3",               "-1000",       "-1000",            "true"},
    TConversionCase{TValue("0"),          "0",                  "0",           "0",                "false"},
    TConversionCase{TValue("True"),       "True",               kFails,        kFails,             "true"},
    TConversionCase{TValue("false"),      "false",              kFails,        kFails,             "false"},
    TConversionCase{TValue("abc"),        "abc",                kFails,        kFails,             kFails},
    TConversionCase{TValue(""),           "",                   kFails,        kFails,             kFails},
    TConversionCase{TValue("1e400"),      "1e400",              kFails,        kFails,             kFails},
    TConversionCase{TValue("3000000000"), "3000000000",         kFails,        "3000000000",       "true"},
    TConversionCase{NewArray(tcInteger, {1}), kFails,           kFails,        kFails,             kFails}));

// Plain TEST cases do not get the fixture's guard, so this one and those below create their own.
TEST(Conversions, UseTheLocaleDecimalSeparator) {
  WithDecimalSeparator comma(',');
  EXPECT_EQ(ValueToText(TValue(2.5)), "2,5");
  EXPECT_EQ(ValueToText(TValue(1.5e-7)), "1,5E-07");
  EXPECT_EQ(ValueToFloat(TValue("1,25")), 1.25);
  // With ',' as the decimal separator '.' is the thousands separator, and a text containing it is
  // refused, not read as 125.
  EXPECT_THROW(ValueToFloat(TValue("1.25")), ERTE);
  EXPECT_EQ(ValueToText(TValue(1000)), "1000") << "no grouping";
}

TEST(Conversions, ConvertValueGivesTheAskedKind) {
  WithDecimalSeparator point('.');
  EXPECT_EQ(ConvertValue(TValue("7"), TValueKind::Integer), TValue(7));
  EXPECT_EQ(ConvertValue(TValue(7), TValueKind::Float), TValue(7.0));
  // True is -1 as a number, and its text follows that number, not the word.
  EXPECT_EQ(ConvertValue(TValue(true), TValueKind::String), TValue("-1"));
  EXPECT_EQ(ConvertValue(TValue(0.0), TValueKind::Boolean), TValue(false));
  EXPECT_THROW(ConvertValue(TValue(1), TValueKind::Array), ERTE);
}

// Each call adds to what the string already holds, with no separator of its own: "x=", then 1, a
// space, 2.5 and -1 give "x=1 2.5-1".
TEST(Conversions, AppendValueTextAppends) {
  WithDecimalSeparator point('.');
  std::string out = "x=";
  AppendValueText(out, TValue(1));
  AppendValueText(out, TValue(" "));
  AppendValueText(out, TValue(2.5));
  AppendValueText(out, TValue(true));
  EXPECT_EQ(out, "x=1 2.5-1");
}

}  // namespace
}  // namespace tarvel
