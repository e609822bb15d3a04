// The system's regional settings: one value that every date, time, number
// and currency conversion of the runtime reads. It is taken from the process
// locale the first time it is asked for; a host or a test may replace it.
#pragma once

#include <string>

namespace tarvel {

struct TFormatSettings {
  // Currency: CurrencyFormat places the symbol for positive amounts
  // (0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"); NegCurrFormat for negative ones
  // (0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$",
  // 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1",
  // 13 "1- $", 14 "($ 1)", 15 "(1 $)").
  std::string CurrencyString = "$";
  int CurrencyFormat = 0;
  int NegCurrFormat = 0;
  int CurrencyDecimals = 2;

  // '\0' as thousands separator means "no grouping".
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';

  // Formats in the notation of FormatDateTime ("/" and ":" stand for the
  // separators above).
  std::string ShortDateFormat = "m/d/yyyy";
  std::string LongDateFormat = "dddd, mmmm d, yyyy";
  std::string ShortTimeFormat = "h:nn AMPM";
  std::string LongTimeFormat = "h:nn:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";

  std::string ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string LongMonthNames[12] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};
  // Index 0 is Sunday.
  std::string ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::string LongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
  // The era name written by the "g" specifier.
  std::string EraName = "A.D.";

  // A two-digit year read from text is placed in the hundred years that
  // begin this many years before the current year (0: the current century).
  int TwoDigitYearCenturyWindow = 50;
};

// The defaults used for the C/POSIX locale: US English.
TFormatSettings EnglishFormatSettings();

// Settings read from a locale through nl_langinfo. With no name, the
// process's current locale; with a name, that locale ("" = the one the
// environment selects). A C/POSIX or unknown locale gives the English
// defaults.
TFormatSettings LocaleFormatSettings(const char* localeName = nullptr);

// The process-wide settings, read from the process locale on first use.
// Replace them at start-up (or in a test) before threads read them: readers
// take no lock.
TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

}  // namespace tarvel
