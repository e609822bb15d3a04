/*
 * Converts between time_t and the 29-character GMT date of HTTP headers, with English name tables
 * in place of the locale's. Formatting overwrites the fields of a template in place; parsing
 * checks the same columns and lets timegm build the result. Both functions depend on one layout:
 * day at 5, month at 8, year at 12 and time from 17.
 */
#include "core/http_date.h"

#include <charconv>
#include <chrono>

namespace tarvel {

namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The end check refuses a field that is only partly a number: for "6 " from_chars stops after one
// character, not two.
bool Digits(std::string_view Text, size_t At, size_t Count, int& Value) {
  if (At + Count > Text.size()) return false;
  const char* first = Text.data() + At;
  auto [end, error] = std::from_chars(first, first + Count, Value);
  return error == std::errc() && end == first + Count;
}

}  // namespace

// Pure calendar arithmetic: gmtime_r takes the time zone lock and costs
// more than the rest of a static answer's headers together.
std::string HttpDate(std::time_t Time) {
  using namespace std::chrono;
  sys_seconds at{seconds{Time}};
  // floor, not truncation, keeps times before 1970 right: -1 falls on 31 Dec 1969 and leaves
  // 23:59:59 as the time of day.
  sys_days day = floor<days>(at);
  year_month_day date{day};
  hh_mm_ss<seconds> time{at - day};
  std::string text = "Sun, 00 Jan 0000 00:00:00 GMT";
  // Fills a field from its last column leftwards, so short values get leading zeros: 6 in width 2
  // becomes "06".
  auto put = [&text](size_t At, unsigned Value, size_t Width) {
    for (size_t i = Width; i-- > 0; Value /= 10) text[At + i] = static_cast<char>('0' + Value % 10);
  };
  text.replace(0, 3, kDays[weekday{day}.c_encoding()]);
  put(5, static_cast<unsigned>(date.day()), 2);
  text.replace(8, 3, kMonths[static_cast<unsigned>(date.month()) - 1]);
  put(12, static_cast<unsigned>(static_cast<int>(date.year())), 4);
  put(17, static_cast<unsigned>(time.hours().count()), 2);
  put(20, static_cast<unsigned>(time.minutes().count()), 2);
  put(23, static_cast<unsigned>(time.seconds().count()), 2);
  return text;
}

// "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters at fixed places.
std::optional<std::time_t> ParseHttpDate(std::string_view Text) {
  // The length test comes first because the fixed indexes below rely on it.
  if (Text.size() != 29 || Text.substr(3, 2) != ", " || Text.substr(25) != " GMT") return std::nullopt;
  std::tm utc{};
  int month = 0;
  while (month < 12 && Text.substr(8, 3) != kMonths[month]) ++month;
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  bool ok = month < 12 && Text[7] == ' ' && Text[11] == ' ' && Text[16] == ' ' && Text[19] == ':' &&
            Text[22] == ':' && Digits(Text, 5, 2, day) && Digits(Text, 12, 4, year) && Digits(Text, 17, 2, hour) &&
            Digits(Text, 20, 2, minute) && Digits(Text, 23, 2, second);
  // Second 60 is let through for leap seconds; timegm carries it into the next minute.
  if (!ok || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  utc.tm_mday = day;
  utc.tm_mon = month;
  utc.tm_year = year - 1900;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  return timegm(&utc);
}

}  // namespace tarvel
