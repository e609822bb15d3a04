#include "rtl/format_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstring>
#include <string_view>

namespace tarvel {

TFormatSettings EnglishFormatSettings() { return TFormatSettings{}; }

namespace {

// Reads one item of a locale; frees nothing, the text belongs to the locale.
class LocaleReader {
public:
  explicit LocaleReader(locale_t loc) : loc_(loc) {}
  std::string Text(nl_item item) const { return nl_langinfo_l(item, loc_); }
  int Number(nl_item item) const { return static_cast<unsigned char>(*nl_langinfo_l(item, loc_)); }
  // A separator must be one byte; an empty one means "none", a multibyte
  // one (a narrow no-break space, say) is written as a plain space.
  char Separator(nl_item item, char none) const {
    std::string s = Text(item);
    if (s.empty()) return none;
    return s.size() == 1 ? s[0] : ' ';
  }

private:
  locale_t loc_;
};

// The first punctuation between two conversions of a strftime pattern, the
// locale's separator for that kind of field.
char FirstSeparator(std::string_view pattern, char fallback) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%') {
      ++i;
      continue;
    }
    if (std::strchr("/.-:", pattern[i])) return pattern[i];
  }
  return fallback;
}

struct PatternContext {
  char dateSep;
  char timeSep;
  std::string timeAmPm;  // the locale's 12-hour time pattern, for %r
};

std::string ConvertPattern(std::string_view pattern, const PatternContext& ctx, int depth = 0);

// What one strftime conversion becomes in our date-time format notation.
std::string ConvertConversion(char c, const PatternContext& ctx, int depth) {
  switch (c) {
    case 'd': return "dd";
    case 'e': return "d";
    case 'm': return "mm";
    case 'y': return "yy";
    case 'Y':
    case 'G': return "yyyy";
    case 'b':
    case 'h': return "mmm";
    case 'B': return "mmmm";
    case 'a': return "ddd";
    case 'A': return "dddd";
    case 'H':
    case 'I': return "hh";
    case 'k':
    case 'l': return "h";
    case 'M': return "nn";
    case 'S': return "ss";
    case 'p':
    case 'P': return "AMPM";
    case 'n':
    case 't': return " ";
    case '%': return "'%'";
    case 'D': return "mm/dd/yy";
    case 'F': return "yyyy-mm-dd";
    case 'T': return "hh:nn:ss";
    case 'R': return "hh:nn";
    case 'r': return depth < 1 ? ConvertPattern(ctx.timeAmPm, ctx, depth + 1) : "hh:nn:ss AMPM";
    default: return "";  // time zones, week numbers: nothing to show
  }
}

// Literal text of a pattern: the separators become "/" and ":", letters are
// quoted so that they are not read as specifiers.
std::string ConvertLiteral(char c, const PatternContext& ctx) {
  if (c == ctx.dateSep) return "/";
  if (c == ctx.timeSep) return ":";
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '"' || c == '\'')
    return c == '"' ? "'\"'" : std::string("\"") + c + "\"";
  return std::string(1, c);
}

std::string ConvertPattern(std::string_view pattern, const PatternContext& ctx, int depth) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += ConvertLiteral(pattern[i], ctx);
      continue;
    }
    // glibc flags and widths ("%-d", "%_H", "%Ey") change padding only.
    while (i + 1 < pattern.size() && std::strchr("-_0^#EO", pattern[i + 1])) ++i;
    if (++i < pattern.size()) out += ConvertConversion(pattern[i], ctx, depth);
  }
  return out;
}

// The order of day, month and year in a short date format ("D", "M", "Y").
char FirstDateField(std::string_view format) {
  for (char c : format) {
    if (c == 'd' || c == 'D') return 'D';
    if (c == 'y' || c == 'Y') return 'Y';
    if (c == 'm' || c == 'M') return 'M';
  }
  return 'M';
}

std::string LongDateFor(std::string_view shortDate) {
  switch (FirstDateField(shortDate)) {
    case 'D': return "dddd, d mmmm yyyy";
    case 'Y': return "yyyy mmmm d, dddd";
    default: return "dddd, mmmm d, yyyy";
  }
}

// The short time is the long time without its seconds field.
std::string ShortTimeFor(std::string longTime) {
  size_t pos = longTime.find(":ss");
  if (pos != std::string::npos) longTime.erase(pos, 3);
  return longTime;
}

void ReadDateTime(const LocaleReader& r, TFormatSettings& fs) {
  std::string dateFmt = r.Text(D_FMT), timeFmt = r.Text(T_FMT);
  PatternContext ctx{FirstSeparator(dateFmt, '/'), FirstSeparator(timeFmt, ':'),
                     r.Text(T_FMT_AMPM)};
  fs.DateSeparator = ctx.dateSep;
  fs.TimeSeparator = ctx.timeSep;
  fs.ShortDateFormat = ConvertPattern(dateFmt, ctx);
  fs.LongDateFormat = LongDateFor(fs.ShortDateFormat);
  fs.LongTimeFormat = ConvertPattern(timeFmt, ctx);
  fs.ShortTimeFormat = ShortTimeFor(fs.LongTimeFormat);
  fs.TimeAMString = r.Text(AM_STR);
  fs.TimePMString = r.Text(PM_STR);
}

void ReadNames(const LocaleReader& r, TFormatSettings& fs) {
  for (int i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = r.Text(ABMON_1 + i);
    fs.LongMonthNames[i] = r.Text(MON_1 + i);
  }
  for (int i = 0; i < 7; ++i) {
    fs.ShortDayNames[i] = r.Text(ABDAY_1 + i);
    fs.LongDayNames[i] = r.Text(DAY_1 + i);
  }
}

// The 16 negative layouts indexed by sign position (0 parentheses, 1 sign
// first, 2 sign last, 3 sign before the symbol, 4 after it), symbol first
// or last, and a space between amount and symbol.
int NegCurrFormatFor(int signPosn, bool precedes, bool space) {
  static const int table[5][2][2] = {{{4, 15}, {0, 14}},
                                     {{5, 8}, {1, 9}},
                                     {{7, 10}, {3, 11}},
                                     {{6, 13}, {1, 9}},
                                     {{7, 10}, {2, 12}}};
  if (signPosn < 0 || signPosn > 4) signPosn = 1;
  return table[signPosn][precedes][space];
}

void ReadNumbers(const LocaleReader& r, TFormatSettings& fs) {
  fs.DecimalSeparator = r.Separator(RADIXCHAR, '.');
  fs.ThousandSeparator = r.Separator(THOUSEP, '\0');
}

void ReadCurrency(const LocaleReader& r, TFormatSettings& fs) {
  std::string symbol = r.Text(CURRENCY_SYMBOL);
  if (!symbol.empty()) fs.CurrencyString = symbol;
  int decimals = r.Number(FRAC_DIGITS);
  if (decimals != CHAR_MAX) fs.CurrencyDecimals = decimals;
  int pPrecedes = r.Number(P_CS_PRECEDES), pSpace = r.Number(P_SEP_BY_SPACE);
  if (pPrecedes != CHAR_MAX) fs.CurrencyFormat = (pPrecedes ? 0 : 1) + (pSpace == 1 ? 2 : 0);
  int nPrecedes = r.Number(N_CS_PRECEDES), nSpace = r.Number(N_SEP_BY_SPACE);
  if (nPrecedes != CHAR_MAX)
    fs.NegCurrFormat = NegCurrFormatFor(r.Number(N_SIGN_POSN), nPrecedes != 0, nSpace == 1);
}

// The C locale's formats ("%m/%d/%y", 24-hour clock, no thousands
// separator) are not what a user of it expects; the English defaults stand
// for it, category by category.
bool IsPlainCategory(locale_t loc, int category) {
  const char* name = nl_langinfo_l(_NL_LOCALE_NAME(category), loc);
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0;
}

TFormatSettings ReadLocale(locale_t loc) {
  TFormatSettings fs;
  LocaleReader reader(loc);
  if (!IsPlainCategory(loc, LC_TIME)) {
    ReadDateTime(reader, fs);
    ReadNames(reader, fs);
  }
  if (!IsPlainCategory(loc, LC_NUMERIC)) ReadNumbers(reader, fs);
  if (!IsPlainCategory(loc, LC_MONETARY)) ReadCurrency(reader, fs);
  return fs;
}

}  // namespace

TFormatSettings LocaleFormatSettings(const char* localeName) {
  locale_t loc =
      localeName ? newlocale(LC_ALL_MASK, localeName, nullptr) : duplocale(LC_GLOBAL_LOCALE);
  if (loc == nullptr) return EnglishFormatSettings();
  TFormatSettings fs = ReadLocale(loc);
  freelocale(loc);
  return fs;
}

TFormatSettings& FormatSettings() {
  static TFormatSettings settings = LocaleFormatSettings();
  return settings;
}

void SetFormatSettings(const TFormatSettings& settings) { FormatSettings() = settings; }

}  // namespace tarvel
