/*
 * Pins down the date and time routines, in which a TDateTime is a double: whole days from 30
 * December 1899, with the time of day as the fraction. The tests move from encoding and decoding
 * through calendar arithmetic to formatting and parsing, and end by reading back what was written.
 * Formatting and parsing tests build their settings in code and pass them along, so separators and
 * names are known. Expectations for short or missing years are worked out from the current year.
 */
#include "rtl/date_time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "rtl/exception.h"

namespace tarvel {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

struct Ymd {
  int y, m, d;
};

TEST(EncodeDate, KnownDays) {
  // Day 0 is 30 December 1899, so 1 January 1900 is 2 and the day before day 0 is -1. The first
  // and last days of the calendar, -693593 and 2958465, are the limits that the decoding tests
  // step over.
  const std::pair<Ymd, double> cases[] = {
      {{1899, 12, 30}, 0},     {{1900, 1, 1}, 2},     {{1899, 12, 29}, -1},
      {{2000, 2, 29}, 36585},  {{1, 1, 1}, -693593},  {{9999, 12, 31}, 2958465},
      {{1600, 3, 1}, -109511}, {{2024, 1, 1}, 45292},
  };
  for (const auto& [date, days] : cases)
    EXPECT_EQ(EncodeDate(date.y, date.m, date.d), days) << days;
}

TEST(EncodeDate, RejectsInvalidDatesWithTheEncodeText) {
  const Ymd cases[] = {{2001, 2, 29}, {1900, 2, 29}, {0, 1, 1},     {10000, 1, 1}, {2000, 13, 1},
                       {2000, 0, 1},  {2000, 1, 0},  {2000, 4, 31}, {-5, 1, 1}};
  for (const auto& c : cases) {
    // The 7 is a marker: a failed Try function must leave its output untouched.
    TDateTime d = 7;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, d)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(d, 7);
  }
  EXPECT_THAT([&] { EncodeDate(2001, 2, 29); },
              ThrowsMessage<EConvertError>(StrEq("Invalid argument to date encode")));
}

TEST(EncodeTime, RangesAndText) {
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  // The last millisecond of a day is 86399999 / 86400000, just below 1.
  EXPECT_DOUBLE_EQ(EncodeTime(23, 59, 59, 999), (MSecsPerDay - 1) / double(MSecsPerDay));
  // Each row puts one field just outside its range and keeps the others valid.
  const int bad[][4] = {
      {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& t : bad) {
    TDateTime v;
    EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], v));
  }
  EXPECT_THAT([&] { EncodeTime(24, 0, 0, 0); },
              ThrowsMessage<EConvertError>(StrEq("Invalid argument to time encode")));
}

// Every day of the calendar decodes to the date it was encoded from, and
// consecutive days are consecutive values.
TEST(DecodeDate, RoundTripsEveryDay) {
  // The value grows by exactly 1 for each date from the three loops, so a skipped or doubled day
  // shows at once. The assertions stop at the first mismatch, as one slip would otherwise be
  // reported for each later day of more than 3.6 million.
  TDateTime expected = EncodeDate(1, 1, 1);
  for (int y = 1; y <= 9999; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= DaysInAMonth(y, m); ++d) {
        int yy, mm, dd;
        DecodeDate(expected, yy, mm, dd);
        ASSERT_TRUE(yy == y && mm == m && dd == d) << expected;
        ASSERT_EQ(EncodeDate(y, m, d), expected);
        expected += 1;
      }
}

TEST(DecodeDateTime, NegativeValuesAndRounding) {
  int y, mo, d, h, mi, s, ms;
  // The whole part, -1, is 29 December, and the fraction 0.25 is 6:00 on that day.
  DecodeDateTime(-1.25, y, mo, d, h, mi, s, ms);  // the fraction counts forward
  EXPECT_EQ((std::array{y, mo, d, h, mi, s, ms}), (std::array{1899, 12, 29, 6, 0, 0, 0}));
  // Before day 0 the time must be subtracted. Plain addition would give -1 + 0.25 = -0.75, which
  // reads as 18:00 on 30 December.
  EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);

  // 86399999.6 ms rounds to 86400000, a full day, so the carry has to move the date on to 2
  // January instead of showing 24:00.
  TDateTime almostMidnight = EncodeDate(2000, 1, 1) + 86399999.6 / MSecsPerDay;
  DecodeDateTime(almostMidnight, y, mo, d, h, mi, s, ms);
  EXPECT_EQ((std::array{y, mo, d, h, mi, s, ms}), (std::array{2000, 1, 2, 0, 0, 0, 0}));

  DecodeDateTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45), y, mo, d, h, mi, s, ms);
  EXPECT_EQ((std::array{y, mo, d, h, mi, s, ms}), (std::array{2024, 3, 5, 14, 7, 9, 45}));
}

TEST(DecodeDate, RefusesValuesOutsideTheCalendar) {
  int y, m, d;
  // The first two values lie just past either end of the calendar. NaN needs care because each
  // ordering comparison with it is false, so a plain "too small or too large" check would let it
  // through.
  for (double v : {2958466.0, -693594.5, 1e300, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()})
    EXPECT_THROW(DecodeDate(v, y, m, d), EDateTimeError) << v;
  EXPECT_THROW(FormatDateTime("yyyy", 1e12), EDateTimeError);
}

TEST(DayOfWeek, SundayIsOne) {
  EXPECT_EQ(DayOfWeek(0), 7);                       // Saturday 30 Dec 1899
  EXPECT_EQ(DayOfWeek(1), 1);                       // Sunday
  // The fraction is cut toward zero: -1.5 belongs to day -1, a Friday. Rounding down would give
  // day -2, a Thursday.
  EXPECT_EQ(DayOfWeek(-1.5), 6);                    // Friday 29 Dec 1899
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);  // Monday
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);     // Monday, proleptic
}

TEST(IsLeapYear, CenturyRules) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
}

TEST(IncMonth, CutsTheDayAndKeepsTheTime) {
  // 0.75 has an exact binary form, so the sums below can be compared with ==.
  const double t = 0.75;
  EXPECT_EQ(IncMonth(EncodeDate(2001, 1, 31) + t, 1), EncodeDate(2001, 2, 28) + t);
  EXPECT_EQ(IncMonth(EncodeDate(2000, 1, 31), 1), EncodeDate(2000, 2, 29));
  EXPECT_EQ(IncMonth(EncodeDate(2001, 3, 31), -1), EncodeDate(2001, 2, 28));
  // Month steps carry across years: November 2001 plus 14 is January 2003, and January 2001 minus
  // 13 is December 1999.
  EXPECT_EQ(IncMonth(EncodeDate(2001, 11, 15), 14), EncodeDate(2003, 1, 15));
  EXPECT_EQ(IncMonth(EncodeDate(2001, 1, 15), -13), EncodeDate(1999, 12, 15));
  // The date is day -30, so with the time it is -30.75. Adding no months must keep that form, with
  // the time still counted away from zero.
  EXPECT_EQ(IncMonth(ComposeDateTime(EncodeDate(1899, 11, 30), t), 0),
            ComposeDateTime(EncodeDate(1899, 11, 30), t));
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
  EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
}

TEST(Clock, NowIsTodayPlusTimeOfDay) {
  // Date() is read first, so now cannot fall behind today if midnight passes between the calls.
  TDateTime today = Date(), now = Now();
  EXPECT_EQ(today, std::trunc(today));
  EXPECT_GE(now, today);
  // The extra 0.0001 day, about 8.6 seconds, covers a midnight between the two readings.
  EXPECT_LT(now, today + 1.0001);
  EXPECT_GE(Time(), 0);
  EXPECT_LT(Time(), 1);
}

// Tuesday 5 March 2024, 14:07:09.045.
class FormatDateTimeTest : public ::testing::Test {
protected:
  // One-digit day, month and minute, an afternoon hour and 45 ms make padding and the 12-hour
  // clock visible in the output. The fixture is built anew for each test, so changes to fs stay
  // within one.
  TDateTime value = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  TFormatSettings fs = EnglishFormatSettings();
};

TEST_F(FormatDateTimeTest, Specifiers) {
  // The length of a run picks the form: m gives 3, mm 03, mmm Mar, mmmm March. Case does not
  // matter for these letters. An AM/PM marker turns 14 into 2 even though it stands after the
  // hour, so the hour depends on text further on. The slash forms of the marker follow the case
  // they are written in.
  const std::pair<const char*, const char*> cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
      {"d/m/yy", "5/3/24"},
      {"y", "24"},
      {"DD-MMM-YYYY", "05-Mar-2024"},
      {"ddd dddd", "Tue Tuesday"},
      {"mmm mmmm", "Mar March"},
      {"h:m", "14:7"},  // m right after h means minutes
      {"hh:mm:ss", "14:07:09"},
      {"hh'h'mm", "14h07"},      // quoted text does not count as a letter
      {"hh nn mm", "14 07 03"},  // the letter before "mm" is n: month
      {"n s z", "7 9 45"},
      {"h:nn am/pm", "2:07 pm"},
      {"h:nn AM/PM", "2:07 PM"},
      {"h:nn a/p", "2:07 p"},
      {"hh:nn AMPM", "02:07 PM"},
      {"h \"AM/PM\"", "14 AM/PM"},  // a quoted suffix does not switch the clock
      {"aaa, aaaa", "Tue, Tuesday"},
      {"a", "a"},
      {"'yyyy' \"mm\"", "yyyy mm"},
      {"'unterminated", "unterminated"},
      {"g e", "A.D. 2024"},
      {"x#", "x#"},
      {"c", "3/5/2024 2:07:09 PM"},
      {"", "3/5/2024 2:07:09 PM"},
      {"ddddd", "3/5/2024"},
      {"dddddd", "Tuesday, March 5, 2024"},
      {"t", "2:07 PM"},
      {"tt", "2:07:09 PM"},
  };
  for (const auto& [format, text] : cases)
    EXPECT_EQ(FormatDateTime(format, value, fs), text) << format;
}

TEST_F(FormatDateTimeTest, TwelveHourClockAtMidnightAndNoon) {
  TDateTime day = EncodeDate(2024, 3, 5);
  // Hours 0 and 12 both show as 12 on the 12-hour clock, and only the suffix tells them apart.
  EXPECT_EQ(FormatDateTime("h:nn AM/PM", day, fs), "12:00 AM");
  EXPECT_EQ(FormatDateTime("hh:nn a/p", day + 0.5, fs), "12:00 p");
  EXPECT_EQ(FormatDateTime("h AMPM", day + EncodeTime(11, 0, 0, 0), fs), "11 AM");
  EXPECT_EQ(FormatDateTime("c", day, fs), "3/5/2024");  // no time at midnight
  // Milliseconds alone do not bring the time part in.
  EXPECT_EQ(FormatDateTime("c", day + EncodeTime(0, 0, 0, 500), fs), "3/5/2024");
}

TEST_F(FormatDateTimeTest, SeparatorsAndNamesComeFromTheSettings) {
  // "/" and ":" in a format stand for these separators, so "dd/mm/yyyy" comes out as 05-03-2024.
  fs.DateSeparator = '-';
  fs.TimeSeparator = '.';
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.LongTimeFormat = "hh:nn:ss";
  // The month arrays count from 0, so index 2 is March.
  fs.LongMonthNames[2] = "Maerz";
  fs.TimePMString = "nachm.";
  EXPECT_EQ(FormatDateTime("c", value, fs), "05-03-2024 14.07.09");
  EXPECT_EQ(FormatDateTime("mmmm", value, fs), "Maerz");
  EXPECT_EQ(FormatDateTime("h ampm", value, fs), "2 nachm.");
}

TEST_F(FormatDateTimeTest, NamedFormatsExpandTwoLevelsDeep) {
  // ddddd opens the short format, which is dddddd, which opens the long format "dddd d": two
  // levels, giving "Tuesday 5".
  fs.ShortDateFormat = "dddddd";
  fs.LongDateFormat = "dddd d";
  EXPECT_EQ(FormatDateTime("ddddd", value, fs), "Tuesday 5");
  // A format that names itself stops at the third level instead of looping.
  fs.ShortDateFormat = "<ddddd>";
  // The outer ddddd writes "<", the one inside it "<" again, and the third adds nothing. The two
  // levels then close, giving "<<>>".
  EXPECT_EQ(FormatDateTime("ddddd", value, fs), "<<>>");
  fs.LongTimeFormat = "[tt]";
  EXPECT_EQ(FormatDateTime("tt", value, fs), "[[]]");
}

TEST_F(FormatDateTimeTest, ShortcutFunctions) {
  EXPECT_EQ(DateToStr(value, fs), "3/5/2024");
  EXPECT_EQ(TimeToStr(value, fs), "2:07:09 PM");
  EXPECT_EQ(DateTimeToStr(value, fs), "3/5/2024 2:07:09 PM");
  EXPECT_EQ(DateTimeToStr(std::trunc(value), fs), "3/5/2024");
}

// The format is written with "/", but the separator is ".", so input and output look like
// 05.03.2024.
TFormatSettings DayMonthYear() {
  TFormatSettings fs = EnglishFormatSettings();
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.DateSeparator = '.';
  fs.LongTimeFormat = "hh:nn:ss";
  return fs;
}

// Parsing fills in a missing year from the clock, so the expected dates have to do the same.
int CurrentYear() {
  int y, m, d;
  DecodeDate(Now(), y, m, d);
  return y;
}

TEST(StrToDate, ReadsInTheShortDateOrder) {
  TFormatSettings mdy = EnglishFormatSettings(), dmy = DayMonthYear(), ymd = mdy;
  ymd.ShortDateFormat = "yyyy-mm-dd";
  ymd.DateSeparator = '-';
  TDateTime expected = EncodeDate(2024, 3, 5);
  EXPECT_EQ(StrToDate("3/5/2024", mdy), expected);
  EXPECT_EQ(StrToDate(" 3 / 5 / 2024 ", mdy), expected);
  // A trailing separator is accepted after all three fields, whereas "3/5/" is refused in the
  // failure cases below.
  EXPECT_EQ(StrToDate("03/05/2024/", mdy), expected);
  EXPECT_EQ(StrToDate("5.3.2024", dmy), expected);
  EXPECT_EQ(StrToDate("2024-3-5", ymd), expected);
  EXPECT_EQ(StrToDate("3/5", mdy), EncodeDate(CurrentYear(), 3, 5));
  EXPECT_EQ(StrToDate("5.3", dmy), EncodeDate(CurrentYear(), 3, 5));
  EXPECT_EQ(StrToDate("3/5/0024", mdy), EncodeDate(24, 3, 5));  // four digits: as written
}

TEST(StrToDate, TwoDigitYearsFollowTheCenturyWindow) {
  TFormatSettings fs = EnglishFormatSettings();
  int now = CurrentYear();
  for (int yy = 0; yy < 100; ++yy) {
    int y, m, d;
    DecodeDate(StrToDate("1/1/" + std::to_string(yy), fs), y, m, d);
    EXPECT_EQ(y % 100, yy);
    // The window is 100 years wide and starts 50 years back. If the current year were 2024, 73
    // would read as 2073 and 74 as 1974.
    EXPECT_TRUE(y >= now - 50 && y < now + 50) << y;
  }
  // A window of 0 means the current century: for 2024, 2024 / 100 * 100 + 99 is 2099.
  fs.TwoDigitYearCenturyWindow = 0;
  EXPECT_EQ(StrToDate("1/1/99", fs), EncodeDate(now / 100 * 100 + 99, 1, 1));
}

TEST(StrToDate, Failures) {
  TFormatSettings fs = EnglishFormatSettings();
  // The inputs fail in different ways: missing or empty fields, a wrong separator, text left over,
  // too many digits, or a well-formed date that does not exist, such as 30 February.
  const char* bad[] = {"",         "3/5/",      "3",        "13/1/2024", "2/30/2024",
                       "3-5-2024", "3/5/2024x", "a/b/c",    "12345/1/1", "3/5/2024 1",
                       "3//2024",  "/3/5",      "3/5/10000"};
  for (const char* text : bad) {
    TDateTime v = 9;
    EXPECT_FALSE(TryStrToDate(text, v, fs)) << text;
    EXPECT_EQ(v, 9) << text;
  }
  EXPECT_THAT([&] { StrToDate("2/30/2024", fs); },
              ThrowsMessage<EConvertError>(StrEq("'2/30/2024' is not a valid date")));
}

TEST(StrToTime, ClockForms) {
  TFormatSettings fs = EnglishFormatSettings();
  // Digits after the seconds are a decimal fraction, so .5 is 500 ms and .045 is 45 ms. A marker
  // may stand before or after the time, 12 AM is hour 0, and an hour alone is enough.
  const std::pair<const char*, TDateTime> cases[] = {
      {"14:07", EncodeTime(14, 7, 0, 0)},        {"14:07:09", EncodeTime(14, 7, 9, 0)},
      {"14:07:09.5", EncodeTime(14, 7, 9, 500)}, {"14:07:09.045", EncodeTime(14, 7, 9, 45)},
      {"2:07:09 PM", EncodeTime(14, 7, 9, 0)},   {"2:07 pm", EncodeTime(14, 7, 0, 0)},
      {"PM 2:07", EncodeTime(14, 7, 0, 0)},      {"12:30 AM", EncodeTime(0, 30, 0, 0)},
      {"12:30 PM", EncodeTime(12, 30, 0, 0)},    {"7 AM", EncodeTime(7, 0, 0, 0)},
      {" 7 ", EncodeTime(7, 0, 0, 0)},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToTime(text, fs), value) << text;
  fs.TimeSeparator = '.';
  fs.TimePMString = "nachm.";
  EXPECT_EQ(StrToTime("2.07 nachm.", fs), EncodeTime(14, 7, 0, 0));
}

TEST(StrToTime, Failures) {
  TFormatSettings fs = EnglishFormatSettings();
  // With a marker the hour must lie in 1 to 12, so both "13:00 PM" and "0:10 AM" fail. A fourth
  // fraction digit is refused, not rounded.
  for (const char* text : {"", "13:00 PM", "0:10 AM", "24:00", "1:60", "1:00:60", "14:", "abc",
                           "14:07:09.1234", "14:07 x", "AM"}) {
    TDateTime v = 9;
    EXPECT_FALSE(TryStrToTime(text, v, fs)) << text;
    EXPECT_EQ(v, 9) << text;
  }
  EXPECT_THAT([&] { StrToTime("25:00", fs); },
              ThrowsMessage<EConvertError>(StrEq("'25:00' is not a valid time")));
}

TEST(StrToDateTime, DateTimeOrEither) {
  TFormatSettings fs = EnglishFormatSettings();
  TDateTime date = EncodeDate(2024, 3, 5), time = EncodeTime(14, 7, 9, 0);
  EXPECT_EQ(StrToDateTime("3/5/2024 14:07:09", fs), date + time);
  EXPECT_EQ(StrToDateTime("3/5/2024", fs), date);
  // A time without a date falls on day 0, so the value is the bare fraction.
  EXPECT_EQ(StrToDateTime("14:07:09", fs), time);
  // The date is -1 and 6:00 is 0.25. The two are joined away from zero, not added.
  EXPECT_EQ(StrToDateTime("12/29/1899 6:00 AM", fs), -1.25);
  // A valid date does not save the input when the rest is not a time.
  EXPECT_THROW(StrToDateTime("3/5/2024 x", fs), EConvertError);
  EXPECT_THAT([&] { StrToDateTime("soon", fs); },
              ThrowsMessage<EConvertError>(StrEq("'soon' is not a valid date and time")));
}

TEST(StrToDateTime, ReadsBackWhatDateTimeToStrWrites) {
  for (const TFormatSettings& fs : {EnglishFormatSettings(), DayMonthYear()}) {
    // The times are whole seconds because neither long time format writes milliseconds. The last
    // value is a plain midnight, which is written without a time and must be read back as a date
    // alone.
    for (TDateTime v : {EncodeDate(2024, 3, 5) + EncodeTime(0, 0, 1, 0),
                        EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 0),
                        EncodeDate(2010, 7, 1) + 0.5, EncodeDate(2030, 1, 1)})
      EXPECT_EQ(StrToDateTime(DateTimeToStr(v, fs), fs), v) << DateTimeToStr(v, fs);
  }
}

}  // namespace
}  // namespace tarvel
