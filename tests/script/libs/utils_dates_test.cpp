// The utility library's dates and times, formatted with fixed regional
// settings.
#include <gtest/gtest.h>

#include "tests/script/libs/lib_script.h"

namespace tarvel::testing {
namespace {

// Separators and named formats that differ from the defaults, so that a
// format that ignores them shows.
TFormatSettings TestSettings() {
  // The English settings supply the day and month names that the expected texts spell out; only
  // the values assigned below differ.
  TFormatSettings s = EnglishFormatSettings();
  s.DateSeparator = '-';
  s.TimeSeparator = '.';
  s.ShortDateFormat = "d/m/yyyy";
  s.LongDateFormat = "dddd d mmmm yyyy";
  s.ShortTimeFormat = "hh:nn";
  s.LongTimeFormat = "hh:nn:ss";
  // Unlike "AM" and "PM", so that the ampm specifier, which reads these strings ("2 af"), can be
  // told from am/pm, which prints its own letters ("2 pm").
  s.TimeAMString = "mo";
  s.TimePMString = "af";
  return s;
}

// Runs date expressions in one engine per test under the settings from TestSettings, so '/' comes
// out as '-' and ':' as '.' in the expected texts.
class UtilsDates : public ::testing::Test {
protected:
  void Check(std::initializer_list<TCase> cases) { CheckCases(S, cases, true); }
  // Must stay ahead of S, so that the altered settings are in place while the engine is built and
  // used.
  TFixedSettings Settings{TestSettings()};
  TLibScript S;
};

// Dates count whole days from 30 December 1899, so 1 January 1900 is 2 and earlier dates are
// negative; the time is the fraction, noon being 0.5. Years run from 1 to 9999. 1900 is no leap
// year but 2000 is, hence the two answers for 29 February. Truth values print as -1 and 0.
TEST_F(UtilsDates, EncodeDateLimitsAndLeapYears) {
  Check({{"EncodeDate(1899, 12, 30)", "0"},
         {"EncodeDate(1900, 1, 1)", "2"},
         {"EncodeDate(1, 1, 1)", "-693593"},
         {"EncodeDate(9999, 12, 31)", "2958465"},
         {"EncodeDate(2000, 2, 29)", "36585"},
         {"EncodeDate(2001, 2, 29)", "! Invalid argument to date encode"},
         {"EncodeDate(1900, 2, 29)", "! Invalid argument to date encode"},
         {"EncodeDate(0, 1, 1)", "! Invalid argument to date encode"},
         {"EncodeDate(10000, 1, 1)", "! Invalid argument to date encode"},
         {"EncodeDate(2001, 13, 1)", "! Invalid argument to date encode"},
         {"EncodeDate(2001, 4, 31)", "! Invalid argument to date encode"},
         {"EncodeDate(2001, 1, 0)", "! Invalid argument to date encode"},
         {"EncodeTime(12, 0, 0, 0)", "0.5"},
         {"EncodeTime(23, 59, 59, 999) < 1", "-1"},
         {"EncodeTime(24, 0, 0, 0)", "! Invalid argument to time encode"},
         {"EncodeTime(0, 60, 0, 0)", "! Invalid argument to time encode"},
         {"EncodeTime(0, 0, 60, 0)", "! Invalid argument to time encode"},
         {"EncodeTime(0, 0, 0, 1000)", "! Invalid argument to time encode"},
         {"EncodeTime(-1, 0, 0, 0)", "! Invalid argument to time encode"},
         {"IsLeapYear(2000)", "-1"},
         {"IsLeapYear(1900)", "0"},
         {"IsLeapYear(2004)", "-1"},
         {"IsLeapYear(2001)", "0"}});
}

// The day is lowered only when the target month is too short: 31 January plus one month is the
// 28th in 2001 and the 29th in 2000. Going back 17 months from May 2001 crosses two year ends and
// reaches December 1999. The added 0.25 is six hours and must survive the change of date.
TEST_F(UtilsDates, IncMonthCutsToTheMonthEndAndKeepsTheTime) {
  Check({{"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2001, 1, 31), 1))", "2001-02-28"},
         {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2001, 3, 31), -1))", "2001-02-28"},
         {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2000, 2, 29), 12))", "2001-02-28"},
         {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2000, 12, 31), 2))", "2001-02-28"},
         {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2000, 1, 31), 1))", "2000-02-29"},
         {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2001, 5, 15), -17))", "1999-12-15"},
         {"FormatDateTime('yyyy-mm-dd hh:nn', IncMonth(EncodeDate(2001, 1, 31) + 0.25, 1))", "2001-02-28 06.00"}});
}

// Saturday 3 February 2001, 14:05:06.007.
constexpr const char* kValue = "EncodeDate(2001, 2, 3) + EncodeTime(14, 5, 6, 7)";

// An empty format acts like "c". An m that follows an hour means minutes, so "h m" gives "14 5",
// not the month 2. An AM/PM marker turns the hour to the 12-hour clock although it stands after
// the h, so 14 prints as 2.
TEST_F(UtilsDates, FormatDateTimeSpecifiers) {
  // Each format is pasted between single quotes in the script, so entries here cannot hold a
  // single quote themselves; that case follows the loop.
  const TCase cases[] = {
      {"c", "3-2-2001 14.05.06"},
      {"", "3-2-2001 14.05.06"},
      {"d dd ddd dddd", "3 03 Sat Saturday"},
      {"ddddd", "3-2-2001"},
      {"dddddd", "Saturday 3 February 2001"},
      {"m mm mmm mmmm", "2 02 Feb February"},
      {"hh:mm", "14.05"},  // minutes after an hour
      {"h m", "14 5"},
      {"yy yyyy yyy", "01 2001 2001"},
      {"h hh n nn s ss z zzz", "14 14 5 05 6 06 7 007"},
      {"t|tt", "14.05|14.05.06"},
      {"DD/MM/YYYY HH:NN", "03-02-2001 14.05"},
      {"h AM/PM", "2 PM"},
      {"hh a/p", "02 p"},
      {"h am/pm", "2 pm"},
      {"h ampm", "2 af"},
      {"\"dd\" d", "dd 3"},
      {"aaa aaaa", "Sat Saturday"},
      {"[x]", "[x]"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(S.Eval(std::string("FormatDateTime('") + c.Script + "', " + kValue + ")"), c.Expected) << c.Script;
  // Doubled quotes in the script literal leave the format 'hh' h, whose quoted part is copied as
  // text while the bare h gives 14.
  EXPECT_EQ(S.Eval(std::string("FormatDateTime('''hh'' h', ") + kValue + ")"), "hh 14");
  // On the 12-hour clock hour 0 is written as 12, and noon stays 12 with the afternoon marker.
  EXPECT_EQ(S.Eval("FormatDateTime('h:nn AM/PM', EncodeTime(0, 30, 0, 0))"), "12.30 AM");
  EXPECT_EQ(S.Eval("FormatDateTime('h:nn a/p', EncodeTime(12, 0, 0, 0))"), "12.00 p");
  // With no time of day in the value, "c" prints the date alone.
  EXPECT_EQ(S.Eval("FormatDateTime('c', EncodeDate(2001, 2, 3))"), "3-2-2001");
}

// "ddddd" stands for the short date format, here "t"; that stands for the short time format, here
// "hh", which yields the hour 14. The settings are built before the script engine, as in the
// fixture.
TEST(UtilsDatesNamed, NamedFormatsExpandTwoLevelsDeep) {
  TFormatSettings s = TestSettings();
  s.ShortDateFormat = "t";   // level 1
  s.ShortTimeFormat = "hh";  // level 2
  TFixedSettings settings(s);
  TLibScript script;
  EXPECT_EQ(script.Eval(std::string("FormatDateTime('ddddd', ") + kValue + ")"), "14");
}

}  // namespace
}  // namespace tarvel::testing
