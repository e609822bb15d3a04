/*
 * Checks that locale names turn into the expected format settings and that number and date
 * conversions follow those settings. The locale tests build a local TFormatSettings and pass it to
 * each conversion, so they leave the shared settings alone. The last test replaces the
 * process-wide settings, calls conversions without a settings argument, and must put the saved
 * copy back for whatever runs later in the same process.
 */
#include "rtl/format_settings.h"

#include <gtest/gtest.h>
#include <locale.h>

#include "rtl/date_time.h"
#include "rtl/number_format.h"

namespace tarvel {
namespace {

void ExpectEnglish(const TFormatSettings& fs) {
  EXPECT_EQ(fs.ShortDateFormat, "m/d/yyyy");
  EXPECT_EQ(fs.LongTimeFormat, "h:nn:ss AMPM");
  EXPECT_EQ(fs.DecimalSeparator, '.');
  EXPECT_EQ(fs.ThousandSeparator, ',');
  EXPECT_EQ(fs.CurrencyString, "$");
  EXPECT_EQ(fs.LongDayNames[0], "Sunday");
}

// Tries to create the locale and releases it at once. The null check matters because freelocale
// must not be given a null handle.
bool IsInstalled(const char* name) {
  locale_t probe = newlocale(LC_ALL_MASK, name, nullptr);
  if (probe != nullptr) freelocale(probe);
  return probe != nullptr;
}

TEST(LocaleFormatSettings, PlainAndUnknownLocalesGiveEnglish) {
  ExpectEnglish(LocaleFormatSettings("C"));
  ExpectEnglish(LocaleFormatSettings("POSIX"));
  ExpectEnglish(LocaleFormatSettings("xx_NOWHERE.UTF-8"));
}

// Needs the locale to be installed (or compiled into LOCPATH); skipped
// otherwise so that the result never depends on the machine.
TEST(LocaleFormatSettings, ReadsAGermanLocale) {
  if (!IsInstalled("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  TFormatSettings fs = LocaleFormatSettings("de_DE.UTF-8");
  EXPECT_EQ(fs.DecimalSeparator, ',');
  EXPECT_EQ(fs.ThousandSeparator, '.');
  EXPECT_EQ(fs.DateSeparator, '.');
  EXPECT_EQ(fs.ShortDateFormat, "dd/mm/yyyy");
  EXPECT_EQ(fs.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(fs.LongMonthNames[2], "März");
  EXPECT_EQ(fs.CurrencyString, "€");
  // A day and month that differ reveal swapped fields: the "/" in "dd/mm/yyyy" is written as
  // DateSeparator, so 5 March comes out as 05.03.2024.
  TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  EXPECT_EQ(DateTimeToStr(v, fs), "05.03.2024 14:07:09");
  EXPECT_EQ(StrToDateTime("05.03.2024 14:07:09", fs), v);
  EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::ffCurrency, 15, 2, fs), "-1.234,50 €");
}

TEST(LocaleFormatSettings, ReadsAnAmericanLocale) {
  if (!IsInstalled("en_US.UTF-8")) GTEST_SKIP() << "en_US.UTF-8 is not installed";
  TFormatSettings fs = LocaleFormatSettings("en_US.UTF-8");
  EXPECT_EQ(fs.ShortDateFormat, "mm/dd/yyyy");
  EXPECT_EQ(fs.LongTimeFormat, "hh:nn:ss AMPM");
  EXPECT_EQ(fs.ShortTimeFormat, "hh:nn AMPM");
  EXPECT_EQ(FormatDateTime("tt", EncodeTime(14, 7, 9, 0), fs), "02:07:09 PM");
  EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::ffCurrency, 15, 2, fs), "-$1,234.50");
}

// The defaults of every conversion read the process-wide settings.
TEST(FormatSettings, ProcessWideSettingsAreTheDefault) {
  // The checks below use EXPECT, not ASSERT, so a mismatch does not return before the settings are
  // restored.
  TFormatSettings saved = FormatSettings();
  TFormatSettings fs = EnglishFormatSettings();
  fs.DecimalSeparator = ',';
  fs.ShortDateFormat = "yyyy/mm/dd";
  fs.DateSeparator = '-';
  SetFormatSettings(fs);
  EXPECT_EQ(FloatToStr(1.5), "1,5");
  EXPECT_EQ(StrToFloat("2,5"), 2.5);
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5)), "2024-03-05");
  EXPECT_EQ(StrToDate("2024-3-5"), EncodeDate(2024, 3, 5));
  SetFormatSettings(saved);
  EXPECT_EQ(FormatSettings().ShortDateFormat, saved.ShortDateFormat);
}

}  // namespace
}  // namespace tarvel
