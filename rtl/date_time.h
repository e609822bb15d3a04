// Date-time values: a double whose whole part counts days since
// 30 December 1899 and whose fraction is the time of day (0.5 is noon).
// Before that day the whole part is negative while the fraction still counts
// forward from midnight: -1.25 is 29 December 1899, 06:00.
// Dates from 1 January 1 to 31 December 9999 can be built.
#pragma once

#include <string>
#include <string_view>

#include "rtl/format_settings.h"

namespace tarvel {

using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = HoursPerDay * 60;
constexpr int SecsPerDay = MinsPerDay * 60;
constexpr int MSecsPerDay = SecsPerDay * 1000;
// Days from 1 January 1 to 30 December 1899.
constexpr int DateDelta = 693594;
constexpr TDateTime MinDateTime = -693593.0;         // 1 January 1, 00:00
constexpr TDateTime MaxDateTime = 2958465.99999999;  // 31 December 9999, 23:59:59.999

// The texts the encoders fail with (as EConvertError), so that callers can
// recognise them.
inline constexpr const char* SDateEncodeError = "Invalid argument to date encode";
inline constexpr const char* STimeEncodeError = "Invalid argument to time encode";

bool IsLeapYear(int year);
// Days of the month (1..12) in that year; 0 for a month out of range.
int DaysInAMonth(int year, int month);

// Year 1..9999, month 1..12, day 1..length of the month.
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
TDateTime EncodeDate(int year, int month, int day);  // EConvertError SDateEncodeError
// Hour 0..23, minute and second 0..59, millisecond 0..999.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
TDateTime EncodeTime(int hour, int min, int sec, int msec);  // EConvertError STimeEncodeError
// A date plus a time of day, respecting the sign rule of negative dates.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// The decoders round to the millisecond. A value outside
// MinDateTime..MaxDateTime (or NaN, infinite) raises EDateTimeError.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);

// Local clock.
TDateTime Now();
TDateTime Date();  // today, midnight
TDateTime Time();  // the time of day only

// Moves by whole months; the day is cut to the target month's length and the
// time of day is kept.
TDateTime IncMonth(TDateTime value, int months = 1);

// The value written by a date-time format: d dd ddd dddd ddddd dddddd,
// m mm mmm mmmm (minutes right after an "h"), yy yyyy, h hh, n nn, s ss,
// z zzz, t tt, c, am/pm a/p ampm, aaa aaaa, e, g, "/" ":", quoted text.
// An empty format is "c".
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings = FormatSettings());
std::string DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
std::string TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
// Short date, then a space and the long time unless the time is midnight.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

// Reading: numbers separated by the date separator in the order of the
// short date format (day and month alone take the current year), and
// hour[:min[:sec[.msec]]] with an optional AM/PM text. Blanks around the
// text are allowed. Failures raise EConvertError "'<text>' is not a valid
// date" / "... time" / "... date and time".
bool TryStrToDate(std::string_view text, TDateTime& value,
                  const TFormatSettings& settings = FormatSettings());
bool TryStrToTime(std::string_view text, TDateTime& value,
                  const TFormatSettings& settings = FormatSettings());
bool TryStrToDateTime(std::string_view text, TDateTime& value,
                      const TFormatSettings& settings = FormatSettings());
TDateTime StrToDate(std::string_view text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToTime(std::string_view text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings = FormatSettings());

}  // namespace tarvel
