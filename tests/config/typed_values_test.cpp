/*
 * Checks how the typed getters and setters of an ini file turn text into integers, flags, numbers,
 * dates and bytes, and back. The tests work on a fresh file with one empty section, write through
 * a typed setter or put raw text in with SetText, and then read through the other side, so both
 * the stored form and the parsed value are fixed. Regional settings are global, so the fixture
 * swaps them for the length of a test.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "config/ini_files.h"
#include "rtl/exception.h"
#include "tests/config/regional_settings.h"
#include "tests/config/temp_file.h"

namespace tarvel::testing {
namespace {

class TypedValues : public ::testing::Test {
protected:
  // Comes before Ini so that the settings are in force when Ini is built and restored only after
  // it is gone.
  GermanStyleSettings Settings;
  TempFolder Folder;
  // Must stay below Folder, whose Write creates the file and returns the path.
  TkvIniFile Ini{Folder.Write("t.conf", "[S]\n")};
};

TEST_F(TypedValues, IntegersReadDecimalDollarHexAndZeroXHex) {
  // Rows expecting -1 get the default, except that $FFFFFFFF would also give -1 as a wrapped
  // 32-bit value.
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"0x1F", 31}, {"0X1f", 31}, {"$1F", 31},  {"31", 31},         {"-31", -31},
      {"+7", 7},    {"0x", -1},   {"0x-1", -1}, {"0xG", -1},        {"$FFFFFFFF", -1},
      {"", -1},     {"abc", -1},  {"1.5", -1},  {"99999999999", -1}, {"0x1F0000000", -1},
  };
  for (const Case& c : cases) {
    Ini.SetText("S", "k", c.text);
    EXPECT_EQ(Ini.GetInteger("S", "k", -1), c.expected) << c.text;
  }
  EXPECT_EQ(Ini.GetInteger("S", "absent", 42), 42);
  Ini.SetInteger("S", "k", -12);
  EXPECT_EQ(Ini.GetText("S", "k", ""), "-12");
}

TEST_F(TypedValues, FlagsAreIntegersOtherThanZero) {
  Ini.SetFlag("S", "on", true);
  Ini.SetFlag("S", "off", false);
  Ini.SetText("S", "two", "2");
  Ini.SetText("S", "junk", "yes");
  EXPECT_EQ(Ini.GetText("S", "on", ""), "1");
  EXPECT_EQ(Ini.GetText("S", "off", ""), "0");
  EXPECT_TRUE(Ini.GetFlag("S", "on", false));
  EXPECT_FALSE(Ini.GetFlag("S", "off", true));
  EXPECT_TRUE(Ini.GetFlag("S", "two", false));
  // "yes" is no integer, so the default comes back.
  EXPECT_TRUE(Ini.GetFlag("S", "junk", true));
  EXPECT_FALSE(Ini.GetFlag("S", "absent", false));
}

TEST_F(TypedValues, NumbersDatesAndTimesFollowTheRegionalSettings) {
  Ini.SetNumber("S", "n", 1.25);
  EXPECT_EQ(Ini.GetText("S", "n", ""), "1,25");
  EXPECT_DOUBLE_EQ(Ini.GetNumber("S", "n", 0), 1.25);
  Ini.SetText("S", "dot", "1.25");
  // The point is not the decimal separator here, so the text is refused whole, not read as 1.
  EXPECT_DOUBLE_EQ(Ini.GetNumber("S", "dot", -1), -1);

  TDateTime when = EncodeDate(2024, 3, 4) + EncodeTime(13, 5, 6, 0);
  Ini.SetDate("S", "d", when);
  Ini.SetDateTime("S", "dt", when);
  Ini.SetTime("S", "t", when);
  EXPECT_EQ(Ini.GetText("S", "d", ""), "04.03.2024");
  EXPECT_EQ(Ini.GetText("S", "dt", ""), "04.03.2024 13:05:06");
  EXPECT_EQ(Ini.GetText("S", "t", ""), "13:05:06");
  EXPECT_DOUBLE_EQ(Ini.GetDate("S", "d", 0), EncodeDate(2024, 3, 4));
  EXPECT_NEAR(Ini.GetDateTime("S", "dt", 0), when, 1e-8);
  EXPECT_NEAR(Ini.GetTime("S", "t", 0), EncodeTime(13, 5, 6, 0), 1e-8);
  for (const char* bad : {"", "31.02.2024", "noon", "2024-03-04"}) {
    Ini.SetText("S", "bad", bad);
    EXPECT_EQ(Ini.GetDate("S", "bad", -7), -7) << bad;
  }
}

TEST_F(TypedValues, BinaryRoundTripsFromAndToTheStreamPosition) {
  std::stringstream source(std::string("xx\x01\xAB\xFF", 5));
  // Skips "xx", leaving three bytes that become six hex digits.
  source.seekg(2);
  Ini.SetBinary("S", "b", source);
  EXPECT_EQ(Ini.GetText("S", "b", ""), "01ABFF");

  std::stringstream target(std::string("head"));
  // Writing starts after "he" and overwrites "ad".
  target.seekp(2);
  EXPECT_EQ(Ini.GetBinary("S", "b", target), 3);
  EXPECT_EQ(target.str(), std::string("he\x01\xAB\xFF", 5));

  std::stringstream empty;
  EXPECT_EQ(Ini.GetBinary("S", "absent", empty), 0);
  for (const char* bad : {"0", "0G", "01 AB"}) {
    Ini.SetText("S", "bad", bad);
    EXPECT_THROW(Ini.GetBinary("S", "bad", empty), EConvertError) << bad;
  }
}

}  // namespace
}  // namespace tarvel::testing
