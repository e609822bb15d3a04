/*
 * Converts between calendar dates, clock times and TDateTime, a floating-point day count whose
 * whole part is the day and whose fraction, taken without its sign, is the time. Decoding goes
 * through Split, which checks the range and rounds to the millisecond; encoding goes through
 * TryEncodeDate and TryEncodeTime, which check the parts. Writing decodes a value once and walks a
 * format string; reading moves a cursor over the text and encodes the numbers it finds. Both take
 * separators and formats from the settings passed in. The Try functions return false for bad
 * input, where their counterparts raise EConvertError.
 */
#include "rtl/date_time.h"

#include <cmath>
#include <ctime>

#include "rtl/exception.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

constexpr int kMinDay = -693593;  // 1 January 1
constexpr int kMaxDay = 2958465;  // 31 December 9999

// A value split into whole days and milliseconds of the day, rounded to the
// millisecond (so 23:59:59.9996 is the next midnight).
struct DayAndTime {
  int day;
  int msec;
};

// Truncation goes toward zero and the fraction loses its sign, so -1.25 is day -1 at 06:00, not
// day -2 at 18:00.
DayAndTime Split(TDateTime value) {
  // The negated form also refuses NaN, for which both comparisons are false. It must come before
  // the casts to int, which are undefined for values out of range.
  if (!(value > kMinDay - 1 && value < kMaxDay + 1))
    throw EDateTimeError("Invalid date-time value " + std::to_string(value));
  double whole = std::trunc(value);
  auto msec = static_cast<int>(std::llround(std::fabs(value - whole) * MSecsPerDay));
  DayAndTime dt{static_cast<int>(whole), msec};
  // Rounding can reach 24:00, which becomes midnight of the next day, also below zero: day -1 goes
  // to day 0.
  if (dt.msec == MSecsPerDay) dt = {dt.day + 1, 0};
  // The carry above can pass the last day, so 31 December 9999 at 23:59:59.9996 raises here.
  if (dt.day < kMinDay || dt.day > kMaxDay)
    throw EDateTimeError("Invalid date-time value " + std::to_string(value));
  return dt;
}

// The result is 1-based: 1 March 2024 gives 31 + 29 + 1 = 61.
int DayOfYear(int year, int month, int day) {
  for (int m = 1; m < month; ++m) day += DaysInAMonth(year, m);
  return day;
}

// Splits a count of days since 1 January 1 (0-based) into a year and the
// day within it, by the 400/100/4/1-year cycles of the calendar.
void YearAndDay(int days, int& year, int& dayOfYear) {
  int y400 = days / 146097;
  days %= 146097;
  int y100 = days / 36524;
  days %= 36524;
  // The last day of a 400-year cycle seems to start a fifth century, as 146096 / 36524 is 4. It
  // belongs to the fourth, so the quotient goes back to 3 and its days are restored.
  if (y100 == 4) {
    y100 = 3;
    days += 36524;
  }
  int y4 = days / 1461;
  days %= 1461;
  int y1 = days / 365;
  days %= 365;
  // The last day of a leap year does the same: day 1460 of a four-year cycle gives 1460 / 365 = 4,
  // corrected to 3 with day 365, a 31 December.
  if (y1 == 4) {
    y1 = 3;
    days += 365;
  }
  year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
  dayOfYear = days;  // 0-based
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An invalid month has 0 days, so no day number can fit in it.
  if (month < 1 || month > 12) return 0;
  return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInAMonth(year, month)) return false;
  int y = year - 1;
  // Adds the days of the full years before this one, leap days included, to the day of the year.
  // For 30 December 1899 that is 693230 + 364 = 693594, the day numbered 0.
  date = y * 365 + y / 4 - y / 100 + y / 400 + DayOfYear(year, month, day) - DateDelta;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date)) throw EConvertError(SDateEncodeError);
  return date;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 ||
      msec >= 1000)
    return false;
  // 06:00 is 21600000 ms and gives 0.25; the checks above keep the result below 1.
  time = (((hour * 60 + min) * 60 + sec) * 1000 + msec) / double(MSecsPerDay);
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime time;
  if (!TryEncodeTime(hour, min, sec, msec, time)) throw EConvertError(STimeEncodeError);
  return time;
}

// Expects a whole date. Before day 0 the time is subtracted, because Split ignores the sign of the
// fraction: day -1 at 06:00 is -1.25.
TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  return date < 0 ? date - std::fabs(time) : date + std::fabs(time);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int dayOfYear;
  // The argument is the 0-based count of days since 1 January 1; Split's range check keeps it from
  // being negative.
  YearAndDay(Split(value).day + DateDelta - 1, year, dayOfYear);
  for (month = 1; dayOfYear >= DaysInAMonth(year, month); ++month)
    dayOfYear -= DaysInAMonth(year, month);
  day = dayOfYear + 1;
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  // Using the same rounding as DecodeDate keeps the two in step: 23:59:59.9996 gives 00:00 here
  // and the next date there.
  int ms = Split(value).msec;
  msec = ms % 1000;
  sec = ms / 1000 % 60;
  min = ms / 60000 % 60;
  hour = ms / 3600000;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

int DayOfWeek(TDateTime value) {
  // 30 December 1899 (day 0) was a Saturday.
  int d = (Split(value).day + 6) % 7;
  // The result runs from 1 for Sunday to 7 for Saturday. A negative day can leave a negative
  // remainder: day -7 gives -1, then 6, then 7.
  return (d < 0 ? d + 7 : d) + 1;
}

TDateTime Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  // tm_sec can be 60 in a leap second, which EncodeTime would refuse, so it counts as 59.
  return ComposeDateTime(
      EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
      EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                 static_cast<int>(ts.tv_nsec / 1000000)));
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  TDateTime now = Now();
  return now - std::trunc(now);
}

TDateTime IncMonth(TDateTime value, int months) {
  int year, month, day;
  DecodeDate(value, year, month, day);
  // Counting in 64 bits keeps a large step from overflowing. Totals from 12 to 119999 cover the
  // years 1 to 9999.
  long long total = year * 12LL + (month - 1) + months;
  if (total < 12 || total >= 10000 * 12LL) throw EConvertError(SDateEncodeError);
  year = static_cast<int>(total / 12);
  month = static_cast<int>(total % 12) + 1;
  // 31 January 2024 plus one month becomes 29 February.
  if (day > DaysInAMonth(year, month)) day = DaysInAMonth(year, month);
  return ComposeDateTime(EncodeDate(year, month, day), value - std::trunc(value));
}

// ---- Writing --------------------------------------------------------------

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
bool IsAsciiLetter(char c) { return UpperAscii(c) >= 'A' && UpperAscii(c) <= 'Z'; }

// pos must not exceed s.size(), or the subtraction wraps. An empty prefix never matches; otherwise
// a blank AM text in the settings would fit whatever is being read.
bool StartsWithText(std::string_view s, size_t pos, std::string_view prefix) {
  return !prefix.empty() && s.size() - pos >= prefix.size() &&
         SameText(s.substr(pos, prefix.size()), prefix);
}

// Pads but never cuts: 2024 at width 2 stays 2024.
std::string Padded(int value, int width) {
  std::string digits = std::to_string(value);
  return digits.size() < size_t(width) ? std::string(width - digits.size(), '0') + digits : digits;
}

// Named formats inside named formats are expanded down to this depth; deeper
// ones write nothing, so a format that names itself cannot loop.
constexpr int kMaxFormatDepth = 2;

class DateTimeWriter {
public:
  // Decoding raises EDateTimeError for a value out of range, before any text is written. The
  // settings are held by reference and must outlive the writer.
  DateTimeWriter(TDateTime value, const TFormatSettings& fs) : fs_(fs) {
    DecodeDateTime(value, year_, month_, day_, hour_, min_, sec_, msec_);
    dayOfWeek_ = DayOfWeek(value);
  }

  void Append(std::string_view format, int depth);
  // Moves the text out, so call it once, after the last Append.
  std::string Result() { return std::move(out_); }

private:
  void AppendNamed(std::string_view format, int depth) {
    // The caller's format is depth 0; a format named there runs at depth 1 and may name one more,
    // at depth 2.
    if (depth < kMaxFormatDepth) Append(format, depth + 1);
  }
  void AppendDateTime(int depth) {
    AppendNamed(fs_.ShortDateFormat, depth);
    // Midnight is written as the date alone. Milliseconds are not looked at, so 00:00:00.500 shows
    // no time either.
    if (hour_ != 0 || min_ != 0 || sec_ != 0) {
      out_ += ' ';
      AppendNamed(fs_.LongTimeFormat, depth);
    }
  }
  void AppendNumber(int value, size_t run, int width) {
    // One letter writes the bare number and longer runs pad it fully: 7 ms is "7" for "z" and
    // "007" for "zz".
    out_ += Padded(value, run > 1 ? width : 1);
  }
  void AppendLetter(char letter, size_t run, std::string_view format, size_t pos, int depth);
  void AppendDay(size_t run, int depth);
  void AppendMonth(size_t run);
  void AppendHour(size_t run, std::string_view rest);
  size_t AppendAmPm(std::string_view format, size_t pos);

  const TFormatSettings& fs_;
  int year_, month_, day_, hour_, min_, sec_, msec_, dayOfWeek_;
  std::string out_;
};

size_t LetterRun(std::string_view format, size_t pos) {
  size_t end = pos + 1;
  while (end < format.size() && UpperAscii(format[end]) == UpperAscii(format[pos])) ++end;
  return end - pos;
}

// Whether a 12-hour suffix comes later in the format, outside quotes.
bool HasAmPmAhead(std::string_view rest) {
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '"' || rest[i] == '\'') {
      size_t close = rest.find(rest[i], i + 1);
      // An unclosed quote makes the rest of the format literal, as it does in Append.
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (StartsWithText(rest, i, "AM/PM") || StartsWithText(rest, i, "A/P") ||
               StartsWithText(rest, i, "AMPM")) {
      return true;
    }
  }
  return false;
}

void DateTimeWriter::AppendDay(size_t run, int depth) {
  switch (run) {
    case 1:
    case 2: AppendNumber(day_, run, 2); break;
    // dayOfWeek_ counts from 1, the name arrays from 0.
    case 3: out_ += fs_.ShortDayNames[dayOfWeek_ - 1]; break;
    case 4: out_ += fs_.LongDayNames[dayOfWeek_ - 1]; break;
    case 5: AppendNamed(fs_.ShortDateFormat, depth); break;
    default: AppendNamed(fs_.LongDateFormat, depth); break;
  }
}

void DateTimeWriter::AppendMonth(size_t run) {
  if (run <= 2)
    AppendNumber(month_, run, 2);
  else
    out_ += run == 3 ? fs_.ShortMonthNames[month_ - 1] : fs_.LongMonthNames[month_ - 1];
}

void DateTimeWriter::AppendHour(size_t run, std::string_view rest) {
  int hour = hour_;
  // Hours 0 and 12 both show as 12, and 13 as 1. A suffix standing before the hour is not seen,
  // which leaves the 24-hour number.
  if (HasAmPmAhead(rest)) hour = hour % 12 == 0 ? 12 : hour % 12;
  AppendNumber(hour, run, 2);
}

// "AM/PM" and "A/P" write their own letters as the format spells them,
// "AMPM" the locale's texts, "AAA"/"AAAA" weekday names; a lone "a" is text.
size_t DateTimeWriter::AppendAmPm(std::string_view format, size_t pos) {
  // Each branch returns the number of format characters it used, so that Append can step past
  // them.
  bool pm = hour_ >= 12;
  if (StartsWithText(format, pos, "AM/PM")) {
    out_ += format.substr(pos + (pm ? 3 : 0), 2);
    return 5;
  }
  if (StartsWithText(format, pos, "A/P")) {
    out_ += format[pos + (pm ? 2 : 0)];
    return 3;
  }
  if (StartsWithText(format, pos, "AMPM")) {
    out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
    return 4;
  }
  // Must be tested before "AAA", which would also match the first three of these letters.
  if (StartsWithText(format, pos, "AAAA")) {
    out_ += fs_.LongDayNames[dayOfWeek_ - 1];
    return 4;
  }
  if (StartsWithText(format, pos, "AAA")) {
    out_ += fs_.ShortDayNames[dayOfWeek_ - 1];
    return 3;
  }
  out_ += format[pos];
  return 1;
}

void DateTimeWriter::AppendLetter(char letter, size_t run, std::string_view format, size_t pos,
                                  int depth) {
  switch (letter) {
    // Up to two letters give the last two digits, so 2005 is "05"; longer runs give at least four.
    case 'Y': out_ += run <= 2 ? Padded(year_ % 100, 2) : Padded(year_, 4); break;
    case 'E': AppendNumber(year_, run, 2); break;
    case 'G': out_ += fs_.EraName; break;
    case 'M': AppendMonth(run); break;
    case 'D': AppendDay(run, depth); break;
    case 'H': AppendHour(run, format.substr(pos + run)); break;
    case 'N': AppendNumber(min_, run, 2); break;
    case 'S': AppendNumber(sec_, run, 2); break;
    case 'Z': AppendNumber(msec_, run, 3); break;
    case 'T': AppendNamed(run == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, depth); break;
    case 'C': AppendDateTime(depth); break;
    // A letter without a meaning here is copied with its whole run, as spelled.
    default: out_ += format.substr(pos, run); break;
  }
}

void DateTimeWriter::Append(std::string_view format, int depth) {
  char lastLetter = 0;  // an "m" right after an "h" means minutes
  for (size_t i = 0; i < format.size();) {
    char c = format[i];
    if (c == '"' || c == '\'') {
      size_t close = format.find(c, i + 1);
      // Without a closing quote the rest of the format is literal text, and i then passes the end
      // and stops the loop.
      size_t end = close == std::string_view::npos ? format.size() : close;
      out_ += format.substr(i + 1, end - i - 1);
      i = end + 1;
    } else if (UpperAscii(c) == 'A') {
      // Markers that begin with A can contain a slash, so they are matched whole before letter
      // runs and separators are considered.
      lastLetter = 'A';
      i += AppendAmPm(format, i);
    } else if (IsAsciiLetter(c)) {
      // lastLetter survives separators and quoted text, so "hh:mm" writes minutes. It then becomes
      // N, so a further "m" is the month again.
      char letter = UpperAscii(c) == 'M' && lastLetter == 'H' ? 'N' : UpperAscii(c);
      size_t run = LetterRun(format, i);
      AppendLetter(letter, run, format, i, depth);
      lastLetter = letter;
      i += run;
    } else {
      if (c == '/')
        out_ += fs_.DateSeparator;
      else if (c == ':')
        out_ += fs_.TimeSeparator;
      else
        out_ += c;
      ++i;
    }
  }
}

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings) {
  DateTimeWriter writer(value, settings);
  writer.Append(format.empty() ? std::string_view("c") : format, 0);
  return writer.Result();
}

std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("ddddd", value, settings);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& settings) {
  // "tt" selects LongTimeFormat; a single "t" would select ShortTimeFormat.
  return FormatDateTime("tt", value, settings);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("c", value, settings);
}

// ---- Reading --------------------------------------------------------------

namespace {

enum class DateOrder { MDY, DMY, YMD };

// The first D, M or Y decides, so "dd/mm/yyyy" reads the day first. A format with none of them
// reads the month first.
DateOrder OrderOf(std::string_view shortDateFormat) {
  for (char c : shortDateFormat) {
    switch (UpperAscii(c)) {
      case 'D': return DateOrder::DMY;
      case 'Y': return DateOrder::YMD;
      case 'M': return DateOrder::MDY;
    }
  }
  return DateOrder::MDY;
}

int CurrentYear() {
  int year, month, day;
  DecodeDate(Now(), year, month, day);
  return year;
}

// A two-digit year lands in the hundred years that begin `window` years
// before the current one (0: in the current century).
int ExpandYear(int year, int window) {
  // With a window of 50 in 2024 the base is 1974: 80 becomes 1980, while 30 becomes 1930, falls
  // before the base and moves to 2030.
  int base = CurrentYear() - window;
  year += base / 100 * 100;
  if (window > 0 && year < base) year += 100;
  return year;
}

// A cursor over the text being read; every scan skips blanks first.
class TextScanner {
public:
  // Keeps only a view, so the text must outlive the scanner.
  explicit TextScanner(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return pos_ == text_.size();
  }
  // On a mismatch nothing but blanks has been passed, so the caller can try something else at the
  // same place. Text works the same way.
  bool Char(char c) {
    SkipBlanks();
    if (pos_ == text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool Text(std::string_view s) {
    SkipBlanks();
    if (!StartsWithText(text_, pos_, s)) return false;
    pos_ += s.size();
    return true;
  }
  // 1 to `maxDigits` decimal digits.
  bool Number(int& value, int& digits, int maxDigits = 4) {
    SkipBlanks();
    value = digits = 0;
    for (; pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; ++pos_) {
      // The limit also keeps value from overflowing. With the default of 4, "12345" fails instead
      // of being read as 1234.
      if (++digits > maxDigits) return false;
      value = value * 10 + (text_[pos_] - '0');
    }
    return digits > 0;
  }
  bool Number(int& value) {
    int digits;
    return Number(value, digits);
  }

private:
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  std::string_view text_;
  size_t pos_ = 0;
};

// Where year, month and day stand among the numbers read, by date order;
// a day and month without year keep their order and the year is missing.
struct FieldPositions {
  int year, month, day;
};

FieldPositions PositionsFor(DateOrder order, bool hasYear) {
  if (order == DateOrder::DMY) return {2, 1, 0};
  // A year-first order without a year falls through to month and day, so "5/6" is 6 May.
  if (order == DateOrder::YMD && hasYear) return {0, 1, 2};
  return {2, 0, 1};
}

bool ScanDate(TextScanner& in, const TFormatSettings& fs, TDateTime& date) {
  int n[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
  if (!in.Number(n[0], digits[0]) || !in.Char(fs.DateSeparator) || !in.Number(n[1], digits[1]))
    return false;
  bool hasYear = in.Char(fs.DateSeparator);
  // After a second separator a third number is required.
  if (hasYear && !in.Number(n[2], digits[2])) return false;
  if (hasYear) in.Char(fs.DateSeparator);  // a closing separator is allowed
  FieldPositions at = PositionsFor(OrderOf(fs.ShortDateFormat), hasYear);
  int year = n[at.year];
  // The number of digits typed decides, not the value: "24" is placed by the window, while "0024"
  // is the year 24.
  if (!hasYear)
    year = CurrentYear();
  else if (digits[at.year] <= 2)
    year = ExpandYear(year, fs.TwoDigitYearCenturyWindow);
  return TryEncodeDate(year, n[at.month], n[at.day], date);
}

// +0 before noon, +12 from noon, -1 when the text names neither half.
int ScanHalfOfDay(TextScanner& in, const TFormatSettings& fs) {
  // AM and PM are accepted besides the texts of the settings.
  if (in.Text(fs.TimeAMString) || in.Text("AM")) return 0;
  if (in.Text(fs.TimePMString) || in.Text("PM")) return 12;
  return -1;
}

// Milliseconds are read as a decimal fraction of the second: ".5" is 500.
bool ScanMilliseconds(TextScanner& in, int& msec) {
  int digits;
  if (!in.Number(msec, digits, 3)) return false;
  // ".05" is read as 5 with two digits and becomes 50; without the digit count it would look like
  // ".5".
  for (; digits < 3; ++digits) msec *= 10;
  return true;
}

bool ScanClock(TextScanner& in, const TFormatSettings& fs, int& h, int& m, int& s, int& ms) {
  // Parts left out stay 0, so "7" alone is 07:00. Once a separator is read its number must follow,
  // so "7:" fails.
  m = s = ms = 0;
  if (!in.Number(h)) return false;
  if (!in.Char(fs.TimeSeparator)) return true;
  if (!in.Number(m)) return false;
  if (!in.Char(fs.TimeSeparator)) return true;
  if (!in.Number(s)) return false;
  return !in.Char(fs.DecimalSeparator) || ScanMilliseconds(in, ms);
}

bool ScanTime(TextScanner& in, const TFormatSettings& fs, TDateTime& time) {
  // The marker may stand on either side of the clock: "PM 3:15" or "3:15 PM".
  int half = ScanHalfOfDay(in, fs);
  int hour, min, sec, msec;
  if (!ScanClock(in, fs, hour, min, sec, msec)) return false;
  if (half < 0) half = ScanHalfOfDay(in, fs);
  if (half >= 0) {
    if (hour == 0 || hour > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    hour = hour % 12 + half;
  }
  return TryEncodeTime(hour, min, sec, msec, time);
}

using TryRead = bool (*)(std::string_view, TDateTime&, const TFormatSettings&);

TDateTime ReadOrRaise(TryRead read, std::string_view text, const TFormatSettings& fs,
                      const char* what) {
  TDateTime value;
  if (!read(text, value, fs))
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
  return value;
}

}  // namespace

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
  TextScanner in(text);
  // Reading into a local leaves value untouched when other text follows a valid date.
  TDateTime date;
  if (!ScanDate(in, settings, date) || !in.AtEnd()) return false;
  value = date;
  return true;
}

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
  TextScanner in(text);
  TDateTime time;
  if (!ScanTime(in, settings, time) || !in.AtEnd()) return false;
  value = time;
  return true;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
  TextScanner in(text);
  TDateTime date, time = 0;
  // A text that does not start with a date is read again from its beginning as a time alone, which
  // falls on day 0.
  if (!ScanDate(in, settings, date)) return TryStrToTime(text, value, settings);
  // The time is optional, but whatever follows the date must be one complete time.
  if (!in.AtEnd() && (!ScanTime(in, settings, time) || !in.AtEnd())) return false;
  value = ComposeDateTime(date, time);
  return true;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& settings) {
  return ReadOrRaise(TryStrToDate, text, settings, "date");
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& settings) {
  return ReadOrRaise(TryStrToTime, text, settings, "time");
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings) {
  return ReadOrRaise(TryStrToDateTime, text, settings, "date and time");
}

}  // namespace tarvel
