#include "core/http_date.h"

#include <charconv>
#include <cstdio>

namespace tarvel {

namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool Digits(std::string_view Text, size_t At, size_t Count, int& Value) {
  if (At + Count > Text.size()) return false;
  const char* first = Text.data() + At;
  auto [end, error] = std::from_chars(first, first + Count, Value);
  return error == std::errc() && end == first + Count;
}

}  // namespace

std::string HttpDate(std::time_t Time) {
  std::tm utc{};
  gmtime_r(&Time, &utc);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday], utc.tm_mday,
                kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

// "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters at fixed places.
std::optional<std::time_t> ParseHttpDate(std::string_view Text) {
  if (Text.size() != 29 || Text.substr(3, 2) != ", " || Text.substr(25) != " GMT") return std::nullopt;
  std::tm utc{};
  int month = 0;
  while (month < 12 && Text.substr(8, 3) != kMonths[month]) ++month;
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  bool ok = month < 12 && Text[7] == ' ' && Text[11] == ' ' && Text[16] == ' ' && Text[19] == ':' &&
            Text[22] == ':' && Digits(Text, 5, 2, day) && Digits(Text, 12, 4, year) && Digits(Text, 17, 2, hour) &&
            Digits(Text, 20, 2, minute) && Digits(Text, 23, 2, second);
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
