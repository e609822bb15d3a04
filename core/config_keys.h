// Every section and key the server and its extensions read from
// conf/httpd.conf, with the rule its value must follow. The configuration
// checker walks the file against this table; docs/configuration.md
// describes the same keys for people.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvel {

enum class TValueRule {
  Text,          // anything, including nothing
  Number,        // a whole number from Min to Max
  Flag,          // 0 or 1
  Choice,        // one of Choices, separated by "|"
  Address,       // a host name or address to listen on
  AddressList,   // addresses or networks (a.b.c.d/n), separated by commas or blanks
  Folder,        // an existing folder, relative to the server root
  ReadableFile,  // an existing readable file, relative to the server root
  LogFile,       // "-", or a file that can be written or created
  UrlPath,       // a request path starting with "/"
  Library,       // an extension library's name, present in the module folder
  ErrorPage,     // a request path to a file below the document root
  RedisServer,   // host:port, host, [v6]:port or unix:/path
};

// Which names a section with free names accepts.
enum class TNameRule {
  Fixed,       // only the keys listed
  Suffix,      // ".ext"
  UrlPath,     // "/path/"
  Library,     // a library's name
  StatusCode,  // 400 to 599
  Any,         // names the section's reader passes on (connection attributes)
};

struct TKeyRule {
  std::string_view Key;
  TValueRule Rule = TValueRule::Text;
  int64_t Min = 0;
  int64_t Max = 0;
  std::string_view Choices = {};
};

struct TSectionRule {
  std::string_view Name;
  TNameRule Names = TNameRule::Fixed;
  std::vector<TKeyRule> Keys;   // Fixed sections
  TKeyRule Values = {};         // sections with free names: the rule for every value
};

const std::vector<TSectionRule>& KnownSections();
// The section's rule, found without regard to case; nullptr when unknown.
const TSectionRule* FindSection(std::string_view Name);
const TKeyRule* FindKey(const TSectionRule& Section, std::string_view Key);

}  // namespace tarvel
