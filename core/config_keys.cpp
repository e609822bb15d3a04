/*
 * Holds the table of known sections and keys with their value rules, and looks entries up in it
 * without regard to case. The table is built on first use and stays unchanged, so the lookups can
 * hand out pointers into it. A key that is not listed here draws an "unknown key" warning from the
 * checker, even if some code reads it.
 */
#include "core/config_keys.h"

#include "rtl/text.h"

namespace tarvel {

namespace {

// The largest value of a signed 32-bit int, used as the upper bound where no tighter one is set.
constexpr int64_t kMaxInt = 0x7FFFFFFF;
// In seconds, the unit in which the connection watchdog applies the timeouts.
constexpr int64_t kDay = 86400;

TKeyRule Number(std::string_view Key, int64_t Min, int64_t Max) { return {Key, TValueRule::Number, Min, Max}; }
// Leaves Min and Max at 0, so a numeric key must use Number instead; with this one only 0 would
// pass. The key is a view and is not copied, so it has to be a literal or other text that outlives
// the table.
TKeyRule Rule(std::string_view Key, TValueRule Value) { return {Key, Value}; }

// A fixed section lists its keys in the third field. The others leave that empty and give one rule
// in the fourth, with an empty key, that applies to every value in the section.
std::vector<TSectionRule> BuildSections() {
  using R = TValueRule;
  // Choice entries are written out in braces because neither helper sets Choices; their two zeros
  // only fill Min and Max. Sizes are shifted by 20 to give mebibytes: 16 << 20 is 16777216.
  return {
      {"Server", TNameRule::Fixed,
       {Rule("Listen", R::Address), Number("Port", 0, 65535), Rule("DocumentRoot", R::Folder),
        Rule("DirectoryIndex", R::Text), Rule("ErrorLog", R::LogFile), Rule("AccessLog", R::LogFile),
        Number("LogLevel", 0, 7), {"LogFormat", R::Choice, 0, 0, "combined|json"},
        Number("SessionTimeout", 1, kMaxInt), Number("MaxURILength", 1, kMaxInt),
        Number("MaxHeaderSize", 64, 1 << 20), Number("MaxHeaders", 1, 10000), Number("MaxBodySize", 0, kMaxInt),
        Number("HeaderTimeout", 1, kDay), Number("KeepAliveTimeout", 1, kDay), Number("RequestTimeout", 0, kDay),
        Number("MinBodyRate", 0, kMaxInt), Number("StopTimeout", 0, kDay), Number("MaxConnections", 1, 100000),
        Number("MaxConnectionsPerIP", 0, 100000), Number("ConnectionMemory", 2048, 16 << 20),
        Rule("TrustedProxies", R::AddressList), Number("IOThreads", 0, 256),
        Number("WorkerThreads", 1, 4096), Number("WorkerQueue", 0, 1000000), Number("BusyRetryAfter", 1, kDay),
        Number("SmallFileSize", 0, 16 << 20), Number("SmallFileCache", 0, kMaxInt)}},
      {"Extensions", TNameRule::Suffix, {}, Rule("", R::Library)},
      {"Locations", TNameRule::UrlPath, {}, Rule("", R::Library)},
      {"Limits", TNameRule::Library, {}, Number("", 0, kMaxInt)},
      {"MIME", TNameRule::Suffix, {}, Rule("", R::Text)},
      {"Users", TNameRule::Fixed,
       {Rule("UserFile", R::ReadableFile), Rule("LoginPath", R::UrlPath), Number("MaxFailures", 0, kMaxInt),
        Number("LockoutSeconds", 1, kMaxInt)}},
      {"Sessions", TNameRule::Fixed,
       {{"Store", R::Choice, 0, 0, "memory|redis"}, Number("MaxSessions", 1, kMaxInt), Rule("Redis", R::RedisServer),
        Rule("Prefix", R::Text), Number("RedisTimeout", 1, 60000), Rule("Password", R::Text),
        Rule("PasswordFile", R::ReadableFile)}},
      {"TLS", TNameRule::Fixed,
       {Rule("Certificate", R::ReadableFile), Rule("Key", R::ReadableFile), Number("Port", 0, 65535),
        Rule("RedirectHTTP", R::Flag)}},
      {"Status", TNameRule::Fixed, {Rule("Location", R::UrlPath), Rule("Allow", R::AddressList)}},
      {"ErrorPages", TNameRule::StatusCode, {}, Rule("", R::ErrorPage)},
      {"trvs", TNameRule::Fixed,
       {Rule("ObjectLibraries", R::Flag), Number("Timeout", 0, kMaxInt), Number("MaxMemory", 0, kMaxInt),
        Rule("HideSource", R::Flag), Number("CompiledPages", 0, kMaxInt)}},
      {"Databases", TNameRule::Any, {}, Rule("", R::Text)},
      {"Lookups", TNameRule::Fixed, {Rule("Tables", R::Text), Rule("Columns", R::Text)}},
      {"ODBC", TNameRule::Any, {}, Rule("", R::Text)},
      {"Oracle", TNameRule::Fixed, {Rule("Database", R::Text), Rule("UserName", R::Text), Rule("Password", R::Text)}},
  };
}

}  // namespace

// The static is initialized once, even when several threads make the first call together.
const std::vector<TSectionRule>& KnownSections() {
  static const std::vector<TSectionRule> sections = BuildSections();
  return sections;
}

// The loop must run over references: the result points into the static table and stays valid after
// the return.
const TSectionRule* FindSection(std::string_view Name) {
  for (const TSectionRule& section : KnownSections())
    if (SameText(section.Name, Name)) return &section;
  return nullptr;
}

// The pointer is valid as long as Section is. Sections with free names have no Keys, so for them
// this gives nullptr.
const TKeyRule* FindKey(const TSectionRule& Section, std::string_view Key) {
  for (const TKeyRule& key : Section.Keys)
    if (SameText(key.Key, Key)) return &key;
  return nullptr;
}

}  // namespace tarvel
