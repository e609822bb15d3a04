/*
 * Reads the [Sessions] settings into Config.SessionStore and compares two such settings. Values
 * arrive trimmed through Setting, where a missing key and an empty one look the same; Prefix and
 * RedisTimeout then keep the value they had. Config.ServerRoot must be set beforehand, since a
 * relative PasswordFile is looked up from it.
 */
#include "core/session_config.h"

#include <fstream>
#include <sstream>

#include "config/ini_files.h"
#include "core/log_file.h"
#include "core/server_config.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

constexpr std::string_view kSection = "Sessions";

std::string Setting(TkvCustomIniFile& Ini, std::string_view Key) { return Trim(Ini.GetText(kSection, Key, "")); }

// The file's first line, so a trailing line end is no part of the password.
std::string PasswordFromFile(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  if (!in) throw Exception("Cannot read [Sessions] PasswordFile " + File);
  std::string line;
  // An empty file leaves line empty, which gives an empty password and no error.
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

void ReadSessionStoreSettings(TkvCustomIniFile& Ini, TServerConfig& Config) {
  TSessionStoreSettings& settings = Config.SessionStore;
  std::string store = Setting(Ini, "Store");
  if (!store.empty() && !SameText(store, "memory") && !SameText(store, "redis"))
    BadValue(kSection, "Store", store, "allowed are memory and redis");
  // An empty Store does not match redis, so memory is the default.
  settings.Redis = SameText(store, "redis");
  std::string endpoint = Setting(Ini, "Redis");
  if (!endpoint.empty()) try {
      // Parsed even when Store is memory, so a malformed endpoint is reported there too.
      settings.Server.Endpoint = ParseRedisEndpoint(endpoint);
    } catch (const Exception& e) {
      BadValue(kSection, "Redis", endpoint, e.what());
    }
  std::string prefix = Setting(Ini, "Prefix");
  if (!prefix.empty()) settings.Prefix = prefix;
  std::string timeout = Setting(Ini, "RedisTimeout");
  if (!timeout.empty())
    settings.Server.Timeout = std::chrono::milliseconds(WholeNumber(kSection, "RedisTimeout", timeout, 1, 60000));
  settings.Server.Password = Setting(Ini, "Password");
  std::string file = Setting(Ini, "PasswordFile");
  // Password wins over PasswordFile: when both are set, the file is not even opened.
  if (!file.empty() && settings.Server.Password.empty())
    settings.Server.Password = PasswordFromFile(BelowRoot(Config.ServerRoot, file));
}

bool SameSessionStore(const TSessionStoreSettings& A, const TSessionStoreSettings& B) {
  if (A.Redis != B.Redis) return false;
  const TRedisSettings &a = A.Server, &b = B.Server;
  // Two memory stores are the same whatever their Redis fields say, so a changed Prefix matters
  // only with Redis.
  return !A.Redis || (a.Endpoint.Text() == b.Endpoint.Text() && a.Timeout == b.Timeout &&
                      a.Password == b.Password && A.Prefix == B.Prefix);
}

}  // namespace tarvel
