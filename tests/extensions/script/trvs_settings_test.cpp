/*
 * Writes small configuration texts to a temporary file, has ReadTrvsSettings read them through a
 * TkvIniFile and compares the settings with the expected ones. A last test calls LoadTrvsSettings
 * on a folder that holds no configuration.
 */
#include <gtest/gtest.h>

#include "config/ini_files.h"
#include "extensions/script/trvs_settings.h"
#include "tests/config/temp_file.h"

namespace tarvel::testing {
namespace {

struct TSettingsCase {
  const char* File;
  bool ObjectLibraries;
  uint32_t Timeout;
  uint64_t MaxMemory;
  bool HideSource;
  uint32_t CompiledPages;
};

TEST(trvs_settings, KeysOfTheTrvsSectionAndTheirDefaults) {
  // MaxMemory is shifted left by 20 bits, so 4096 gives 4096ull << 20. Negative or unreadable
  // values fall back to the default, but a written 0 is kept: MaxMemory=0 gives 0, not 256ull <<
  // 20. Case does not matter in section and key names.
  const TSettingsCase cases[] = {
      {"", false, 0, 256ull << 20, false, 8},
      {"[Server]\nTimeout=5\n", false, 0, 256ull << 20, false, 8},
      {"[trvs]\nObjectLibraries=1\nTimeout=30\nMaxMemory=256\nHideSource=1\nCompiledPages=0\n", true, 30,
       256ull << 20, true, 0},
      {"[TRVS]\ntimeout=0x10\nMaxMemory=0\n", false, 16, 0, false, 8},
      {"[trvs]\nTimeout=-3\nMaxMemory=lots\nHideSource=0\nCompiledPages=-1\n", false, 0, 256ull << 20, false, 8},
      {"[trvs]\nMaxMemory=4096\nCompiledPages=100\n", false, 0, 4096ull << 20, false, 100},
  };
  TempFolder folder;
  for (const TSettingsCase& c : cases) {
    TkvIniFile ini(folder.Write("httpd.conf", c.File));
    TtrvsSettings s = ReadTrvsSettings(ini);
    EXPECT_EQ(s.ObjectLibraries, c.ObjectLibraries) << c.File;
    EXPECT_EQ(s.Timeout, c.Timeout) << c.File;
    EXPECT_EQ(s.MaxMemory, c.MaxMemory) << c.File;
    EXPECT_EQ(s.HideSource, c.HideSource) << c.File;
    EXPECT_EQ(s.CompiledPages, c.CompiledPages) << c.File;
  }
}

TEST(trvs_settings, AServerRootWithoutConfigurationGivesTheDefaults) {
  TempFolder folder;
  TtrvsSettings s = LoadTrvsSettings(folder.Path("") + "/");
  EXPECT_EQ(s.Timeout, 0u);
  EXPECT_FALSE(s.ObjectLibraries);
}

}  // namespace
}  // namespace tarvel::testing
