/*
 * Loads the configuration file into a TServerConfig whose member initialisers supply most of the
 * defaults. One reader parses the file, and each section's function takes its keys from it and
 * overwrites the fields that are set. Numbers are checked for range as they are read, and
 * suffixes, library names and paths are checked or normalised into the form that routing compares.
 * A bad value throws, so the caller gets a complete configuration or none.
 */
#include "core/server_config.h"

#include <unistd.h>

#include <charconv>
#include <memory>

#include "config/ini_files.h"
#include "config/site_config.h"
#include "core/log_file.h"
#include "core/operations_config.h"
#include "rtl/exception.h"
#include "rtl/strings.h"
#include "rtl/text.h"

namespace tarvel {

void BadValue(std::string_view Section, std::string_view Key, std::string_view Value, std::string_view Why) {
  throw Exception("Invalid value \"" + std::string(Value) + "\" for [" + std::string(Section) +
                  "] " + std::string(Key) + ": " + std::string(Why));
}

// The whole text must be digits with an optional minus: from_chars skips no blanks and takes no
// "+". A number too large for int32_t is refused as "not a whole number", before the range is
// looked at.
int32_t WholeNumber(std::string_view Section, std::string_view Key, const std::string& Text, int32_t Min,
                    int32_t Max) {
  int32_t value = 0;
  auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  // For "80x" parsing succeeds with 80 but stops at the "x", so the end pointer has to be compared
  // as well.
  if (error != std::errc() || end != Text.data() + Text.size()) BadValue(Section, Key, Text, "not a whole number");
  if (value < Min || value > Max)
    BadValue(Section, Key, Text, "allowed are " + std::to_string(Min) + " to " + std::to_string(Max));
  return value;
}

namespace {

// The section's name=value lines, names and values trimmed, lines without
// a name skipped.
TNameValuePairs SectionPairs(TkvCustomIniFile& Ini, std::string_view Section) {
  // The pairs keep the order of the lines, which decides between equal keys in routing.
  TStringList lines;
  Ini.ListSectionLines(Section, lines);
  TNameValuePairs pairs;
  for (int i = 0; i < lines.Count(); ++i) {
    std::string name = Trim(lines.Names(i));
    if (!name.empty()) pairs.emplace_back(name, Trim(lines.ValueFromIndex(i)));
  }
  return pairs;
}

// A suffix key as routing compares it: lower case, with its leading dot.
std::string SuffixKey(std::string_view Section, const std::string& Name) {
  // ".TPL" becomes ".tpl". A lone "." is too short, and a key with a slash could never be the
  // suffix of a file name.
  std::string key = LowerCase(Name);
  if (key.size() < 2 || key[0] != '.' || key.find('/') != std::string::npos)
    BadValue(Section, Name, Name, "a suffix starts with \".\"");
  return key;
}

// An extension library is a plain name resolved in the module folder.
const std::string& LibraryName(std::string_view Section, const std::string& Key,
                               const std::string& Name) {
  // "../x" fails on its slash and ".x" on its leading dot, so a name cannot lead out of the module
  // folder.
  bool plain = !Name.empty() && Name.find('/') == std::string::npos && Name[0] != '.';
  if (!plain) BadValue(Section, Key, Name, "a library is named without folder or suffix");
  return Name;
}

class TSettingsReader {
public:
  explicit TSettingsReader(const std::string& FileName) : FIni(FileName) {}

  std::string Text(std::string_view Key, std::string_view Default) {
    return Trim(FIni.GetText("Server", Key, Default));
  }

  // An empty value counts as a missing one and gives Default, which is not itself checked against
  // Min and Max.
  int32_t Number(std::string_view Key, int32_t Default, int32_t Min, int32_t Max) {
    std::string text = Text(Key, "");
    return text.empty() ? Default : WholeNumber("Server", Key, text, Min, Max);
  }

  // Lets the other sections be read from the file already loaded, without opening it again.
  TkvIniFile& Ini() { return FIni; }

private:
  TkvIniFile FIni;
};

// Most defaults passed here are the current values in Config, so it has to arrive freshly
// constructed, with ServerRoot already filled in for the relative paths.
void ReadServerSection(TSettingsReader& Reader, TServerConfig& Config) {
  const std::string& root = Config.ServerRoot;
  constexpr int32_t kMax = 0x7FFFFFFF;
  Config.Listen = Reader.Text("Listen", Config.Listen);
  Config.Port = Reader.Number("Port", Config.Port, 0, 65535);
  Config.DocumentRoot = BelowRoot(root, Reader.Text("DocumentRoot", "htdocs"));
  TStringList index;
  index.SetCommaText(Reader.Text("DirectoryIndex", "index.html index.trvs index.tpl"));
  // The struct starts with default names; without the clear, the configured ones would be added
  // behind them.
  Config.DirectoryIndex.clear();
  for (int i = 0; i < index.Count(); ++i)
    if (!index[i].empty()) Config.DirectoryIndex.push_back(index[i]);
  std::string errorLog = Reader.Text("ErrorLog", "logs/error.log");
  // "-" stands for standard error and must not be turned into a file name below the root.
  Config.ErrorLog = errorLog == "-" ? errorLog : BelowRoot(root, errorLog);
  std::string accessLog = Reader.Text("AccessLog", "logs/access.log");
  Config.AccessLog = accessLog == "-" ? accessLog : BelowRoot(root, accessLog);
  Config.LogLevel = Reader.Number("LogLevel", Config.LogLevel, 0, 7);
  Config.SessionTimeout = Reader.Number("SessionTimeout", Config.SessionTimeout, 1, kMax);
  Config.MaxURILength = Reader.Number("MaxURILength", Config.MaxURILength, 1, kMax);
  // The upper bound 1 << 20 is 1048576 bytes; 16 << 20, used further down, is 16777216.
  Config.MaxHeaderSize = Reader.Number("MaxHeaderSize", Config.MaxHeaderSize, 64, 1 << 20);
  Config.MaxHeaders = Reader.Number("MaxHeaders", Config.MaxHeaders, 1, 10000);
  Config.MaxBodySize = Reader.Number("MaxBodySize", Config.MaxBodySize, 0, kMax);
  Config.HeaderTimeout = Reader.Number("HeaderTimeout", Config.HeaderTimeout, 1, 86400);
  Config.KeepAliveTimeout = Reader.Number("KeepAliveTimeout", Config.KeepAliveTimeout, 1, 86400);
  Config.RequestTimeout = Reader.Number("RequestTimeout", Config.RequestTimeout, 0, 86400);
  Config.MinBodyRate = Reader.Number("MinBodyRate", Config.MinBodyRate, 0, kMax);
  Config.StopTimeout = Reader.Number("StopTimeout", Config.StopTimeout, 0, 86400);
  Config.MaxConnections = Reader.Number("MaxConnections", Config.MaxConnections, 1, 100000);
  Config.MaxConnectionsPerIP =
      Reader.Number("MaxConnectionsPerIP", Config.MaxConnectionsPerIP, 0, 100000);
  Config.ConnectionMemory = Reader.Number("ConnectionMemory", Config.ConnectionMemory, 2048, 16 << 20);
  std::string proxies = Reader.Text("TrustedProxies", "");
  try {
    Config.TrustedProxies = TAddressList::Parse(proxies);
  } catch (const std::exception& e) {
    // The parser's message lacks the section and key, so it is raised again in the form that other
    // bad values have.
    BadValue("Server", "TrustedProxies", proxies, e.what());
  }
  Config.IOThreads = Reader.Number("IOThreads", Config.IOThreads, 0, 256);
  Config.WorkerThreads = Reader.Number("WorkerThreads", Config.WorkerThreads, 1, 4096);
  Config.WorkerQueue = Reader.Number("WorkerQueue", Config.WorkerQueue, 0, 1000000);
  Config.BusyRetryAfter = Reader.Number("BusyRetryAfter", Config.BusyRetryAfter, 1, 86400);
  Config.SmallFileSize = Reader.Number("SmallFileSize", Config.SmallFileSize, 0, 16 << 20);
  Config.SmallFileCache = Reader.Number("SmallFileCache", Config.SmallFileCache, 0, kMax);
}

void ReadRouting(TkvCustomIniFile& Ini, TServerConfig& Config) {
  // Repeated suffixes are all kept in the list, and the router's search then uses the first.
  for (auto& [suffix, library] : SectionPairs(Ini, "Extensions"))
    Config.Extensions.emplace_back(SuffixKey("Extensions", suffix),
                                   LibraryName("Extensions", suffix, library));
  for (auto& [prefix, library] : SectionPairs(Ini, "Locations")) {
    // Reading prefix[0] is fine because SectionPairs drops lines without a name.
    if (prefix[0] != '/') BadValue("Locations", prefix, prefix, "a location starts with \"/\"");
    Config.Locations.emplace_back(prefix, LibraryName("Locations", prefix, library));
  }
  for (auto& [library, limit] : SectionPairs(Ini, "Limits")) {
    int32_t value = 0;
    auto [end, error] = std::from_chars(limit.data(), limit.data() + limit.size(), value);
    if (error != std::errc() || end != limit.data() + limit.size())
      BadValue("Limits", library, limit, "not a whole number");
    // A map, unlike the lists above: when a library is named twice, the later line replaces the
    // earlier.
    Config.Limits[library] = value;
  }
  for (auto& [suffix, type] : SectionPairs(Ini, "MIME"))
    Config.MimeTypes.emplace_back(SuffixKey("MIME", suffix), type);
}

// A whole number of another section than [Server], at least Min.
void ReadCount(TkvCustomIniFile& Ini, std::string_view Section, std::string_view Key, int32_t Min,
               int32_t& Value) {
  // A missing or empty key leaves Value untouched, so the default from TServerConfig stands.
  std::string text = Trim(Ini.GetText(Section, Key, ""));
  if (text.empty()) return;
  // Parses straight into the setting. For "12x" Value is already 12 when the check below fails,
  // which does no harm because BadValue throws and the configuration being built is dropped.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), Value);
  if (error != std::errc() || end != text.data() + text.size() || Value < Min)
    BadValue(Section, Key, text, "a whole number from " + std::to_string(Min));
}

void ReadSessions(TkvCustomIniFile& Ini, TServerConfig& Config) {
  ReadCount(Ini, "Sessions", "MaxSessions", 1, Config.MaxSessions);
  ReadSessionStoreSettings(Ini, Config);
}

void ReadUsers(TkvCustomIniFile& Ini, TServerConfig& Config) {
  std::string file = Trim(Ini.GetText("Users", "UserFile", ""));
  // An empty name stays empty, which means that no users are configured; a path below the root
  // would look like a user file.
  Config.UserFile = file.empty() ? file : BelowRoot(Config.ServerRoot, file);
  std::string login = Trim(Ini.GetText("Users", "LoginPath", Config.LoginPath));
  if (login.empty() || login[0] != '/') BadValue("Users", "LoginPath", login, "a path starts with \"/\"");
  Config.LoginPath = login;
  // 0 is allowed here and turns the lockout off, whereas a lockout, once it applies, must last at
  // least one second.
  ReadCount(Ini, "Users", "MaxFailures", 0, Config.MaxFailures);
  ReadCount(Ini, "Users", "LockoutSeconds", 1, Config.LockoutSeconds);
}

}  // namespace

std::string ServerConfigFile(const std::string& ServerRoot) { return SiteConfigFile(ServerRoot); }

// Exceptions from the readers pass through to the caller. The sections share one reader and one
// config, which is returned only after the last of them has been read.
TServerConfig LoadServerConfig(const std::string& ServerRoot) {
  std::string file = ServerConfigFile(ServerRoot);
  // The reader treats a missing file as an empty one; a server started on
  // the wrong root must say so instead of serving defaults.
  if (access(file.c_str(), R_OK) != 0) throw EFOpenError("Cannot open file " + file);
  TServerConfig config;
  // Must come before the sections are read: the document root, the logs and the user file are
  // resolved against it.
  config.ServerRoot = ServerRoot;
  TSettingsReader reader(file);
  ReadServerSection(reader, config);
  ReadRouting(reader.Ini(), config);
  ReadSessions(reader.Ini(), config);
  ReadUsers(reader.Ini(), config);
  ReadOperationsSettings(reader.Ini(), config);
  return config;
}

}  // namespace tarvel
