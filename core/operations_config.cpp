#include "core/operations_config.h"

#include "rtl/exception.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

[[noreturn]] void Refuse(const std::string& Section, const std::string& Key, const std::string& Value,
                         const std::string& Why) {
  throw Exception("Invalid value \"" + Value + "\" for [" + Section + "] " + Key + ": " + Why);
}

void ReadStatus(TkvCustomIniFile& Ini, TServerConfig& Config) {
  std::string location = Trim(Ini.GetText("Status", "Location", ""));
  if (!location.empty() && location[0] != '/') Refuse("Status", "Location", location, "a path starts with \"/\"");
  Config.StatusLocation = location;
  std::string allow = Trim(Ini.GetText("Status", "Allow", "127.0.0.1, ::1"));
  try {
    Config.StatusAllow = TAddressList::Parse(allow);
  } catch (const std::exception& e) {
    Refuse("Status", "Allow", allow, e.what());
  }
}

}  // namespace

void ReadOperationsSettings(TkvCustomIniFile& Ini, TServerConfig& Config) { ReadStatus(Ini, Config); }

}  // namespace tarvel
