// The tables and columns a site lets its lookups read: the lines Tables=
// and Columns= of [Lookups] in conf/httpd.conf, names separated by commas
// or blanks, compared without regard to case. A list that is absent or
// empty allows every name the identifier rules accept, as before.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace tarvel {

class TLookupAllowlist {
public:
  TLookupAllowlist() = default;
  TLookupAllowlist(std::string_view Tables, std::string_view Columns);

  bool AllowsTable(std::string_view Table) const { return Allows(FTables, Table); }
  bool AllowsColumn(std::string_view Column) const { return Allows(FColumns, Column); }

private:
  static bool Allows(const std::set<std::string>& Names, std::string_view Name);

  std::set<std::string> FTables;   // upper case
  std::set<std::string> FColumns;  // upper case
};

// The [Lookups] section of the site's configuration file below ServerRoot.
TLookupAllowlist ReadLookupAllowlist(const std::string& ServerRoot);

}  // namespace tarvel
