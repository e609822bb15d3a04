#include "core/operations_config.h"

#include "core/log_file.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

void ReadStatus(TkvCustomIniFile& Ini, TServerConfig& Config) {
  std::string location = Trim(Ini.GetText("Status", "Location", ""));
  if (!location.empty() && location[0] != '/') BadValue("Status", "Location", location, "a path starts with \"/\"");
  Config.StatusLocation = location;
  std::string allow = Trim(Ini.GetText("Status", "Allow", "127.0.0.1, ::1"));
  try {
    Config.StatusAllow = TAddressList::Parse(allow);
  } catch (const std::exception& e) {
    BadValue("Status", "Allow", allow, e.what());
  }
}

void ReadTls(TkvCustomIniFile& Ini, TServerConfig& Config) {
  std::string certificate = Trim(Ini.GetText("TLS", "Certificate", ""));
  std::string key = Trim(Ini.GetText("TLS", "Key", ""));
  if (certificate.empty() != key.empty())
    BadValue("TLS", certificate.empty() ? "Certificate" : "Key", "", "both Certificate and Key are needed");
  if (certificate.empty()) return;
  Config.TlsCertificate = BelowRoot(Config.ServerRoot, certificate);
  Config.TlsKey = BelowRoot(Config.ServerRoot, key);
  std::string port = Trim(Ini.GetText("TLS", "Port", ""));
  if (!port.empty()) Config.TlsPort = WholeNumber("TLS", "Port", port, 0, 65535);
  std::string redirect = Trim(Ini.GetText("TLS", "RedirectHTTP", "0"));
  if (redirect != "0" && redirect != "1") BadValue("TLS", "RedirectHTTP", redirect, "allowed are 0 and 1");
  Config.RedirectHTTP = redirect == "1";
  if (Config.RedirectHTTP && Config.TlsPort < 0)
    BadValue("TLS", "RedirectHTTP", redirect, "needs a Port of its own for HTTPS");
}

}  // namespace

void ReadOperationsSettings(TkvCustomIniFile& Ini, TServerConfig& Config) {
  ReadStatus(Ini, Config);
  ReadTls(Ini, Config);
}

}  // namespace tarvel
