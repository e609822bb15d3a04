/*
 * Reads the operational sections of the ini file into Config, one helper for each group of
 * settings. Values are trimmed, given a default when absent, and checked before they are stored; a
 * bad one is reported through BadValue with its section and key. Config.ServerRoot must be set
 * beforehand, because the TLS file names are resolved against it.
 */
#include "core/operations_config.h"

#include "core/log_file.h"
#include "rtl/strings.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

void ReadStatus(TkvCustomIniFile& Ini, TServerConfig& Config) {
  std::string location = Trim(Ini.GetText("Status", "Location", ""));
  // An empty location passes the check and is stored as it is.
  if (!location.empty() && location[0] != '/') BadValue("Status", "Location", location, "a path starts with \"/\"");
  Config.StatusLocation = location;
  // Without a setting, only the loopback addresses are allowed.
  std::string allow = Trim(Ini.GetText("Status", "Allow", "127.0.0.1, ::1"));
  try {
    Config.StatusAllow = TAddressList::Parse(allow);
  } catch (const std::exception& e) {
    // Reports the parser's message together with the section and key, which the parser is not
    // given.
    BadValue("Status", "Allow", allow, e.what());
  }
}

void ReadTls(TkvCustomIniFile& Ini, TServerConfig& Config) {
  std::string certificate = Trim(Ini.GetText("TLS", "Certificate", ""));
  std::string key = Trim(Ini.GetText("TLS", "Key", ""));
  // True when exactly one of the two is set; the report then names the one that is empty.
  if (certificate.empty() != key.empty())
    BadValue("TLS", certificate.empty() ? "Certificate" : "Key", "", "both Certificate and Key are needed");
  // Without a certificate the rest of the section is not read, so Port and RedirectHTTP have no
  // effect alone.
  if (certificate.empty()) return;
  Config.TlsCertificate = BelowRoot(Config.ServerRoot, certificate);
  Config.TlsKey = BelowRoot(Config.ServerRoot, key);
  std::string port = Trim(Ini.GetText("TLS", "Port", ""));
  // An absent Port leaves TlsPort unchanged; the redirect check below takes a negative value as no
  // separate port.
  if (!port.empty()) Config.TlsPort = WholeNumber("TLS", "Port", port, 0, 65535);
  std::string redirect = Trim(Ini.GetText("TLS", "RedirectHTTP", "0"));
  if (redirect != "0" && redirect != "1") BadValue("TLS", "RedirectHTTP", redirect, "allowed are 0 and 1");
  Config.RedirectHTTP = redirect == "1";
  if (Config.RedirectHTTP && Config.TlsPort < 0)
    BadValue("TLS", "RedirectHTTP", redirect, "needs a Port of its own for HTTPS");
}

void ReadErrorPages(TkvCustomIniFile& Ini, TServerConfig& Config) {
  TStringList lines;
  Ini.ListSectionLines("ErrorPages", lines);
  for (int i = 0; i < lines.Count(); ++i) {
    std::string code = Trim(lines.Names(i)), page = Trim(lines.ValueFromIndex(i));
    if (code.empty()) continue;
    // The key is itself the number to check, so it is passed as both key and value.
    int32_t status = WholeNumber("ErrorPages", code, code, 400, 599);
    if (page.empty() || page[0] != '/') BadValue("ErrorPages", code, page, "a path starts with \"/\"");
    Config.ErrorPages.emplace(status, page);
  }
}

void ReadLogFormat(TkvCustomIniFile& Ini, TServerConfig& Config) {
  std::string format = LowerCase(Trim(Ini.GetText("Server", "LogFormat", "combined")));
  // Lower-cased first, so "JSON" is accepted too.
  if (format != "combined" && format != "json") BadValue("Server", "LogFormat", format, "allowed are combined|json");
  Config.JsonAccessLog = format == "json";
}

}  // namespace

void ReadOperationsSettings(TkvCustomIniFile& Ini, TServerConfig& Config) {
  ReadStatus(Ini, Config);
  ReadTls(Ini, Config);
  ReadErrorPages(Ini, Config);
  ReadLogFormat(Ini, Config);
}

}  // namespace tarvel
