/*
 * Fills a TtrvsSettings from the configuration file, taking the defaults of the numeric keys from
 * the struct's own initialisers.
 */
#include "extensions/script/trvs_settings.h"

#include "config/ini_files.h"

namespace tarvel {

namespace {

constexpr const char* kSection = "trvs";

// Default passes through a signed read, so it must not exceed INT32_MAX.
uint32_t ReadCount(TkvCustomIniFile& Ini, const char* Key, uint32_t Default) {
  int32_t value = Ini.GetInteger(kSection, Key, static_cast<int32_t>(Default));
  return value < 0 ? Default : static_cast<uint32_t>(value);
}

}  // namespace

TtrvsSettings ReadTrvsSettings(TkvCustomIniFile& Ini) {
  TtrvsSettings settings;
  settings.ObjectLibraries = Ini.GetFlag(kSection, "ObjectLibraries", false);
  settings.Timeout = ReadCount(Ini, "Timeout", settings.Timeout);
  // The default of 256 MB in bytes is shifted down to 256 for the read and back up afterwards.
  // Widening comes before the shift: 4096 << 20 would wrap to 0 in 32 bits.
  settings.MaxMemory = uint64_t{ReadCount(Ini, "MaxMemory", uint32_t(settings.MaxMemory >> 20))} << 20;
  settings.HideSource = Ini.GetFlag(kSection, "HideSource", false);
  settings.CompiledPages = ReadCount(Ini, "CompiledPages", settings.CompiledPages);
  return settings;
}

TtrvsSettings LoadTrvsSettings(const std::string& ServerRoot) {
  TkvIniFile ini(ServerRoot + "conf/httpd.conf");
  return ReadTrvsSettings(ini);
}

}  // namespace tarvel
