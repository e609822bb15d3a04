/*
 * Reads the two name lists into upper-case sets, against which each name is upper-cased and looked
 * up.
 */
#include "db/lookup_allowlist.h"

#include "config/site_config.h"
#include "rtl/strings.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

std::set<std::string> Names(std::string_view List) {
  TStringList names;
  names.SetCommaText(List);
  std::set<std::string> upper;
  // An empty entry must stay out: a set holding just that would no longer be empty, and Allows
  // would refuse names instead of accepting them all.
  for (int i = 0; i < names.Count(); ++i)
    if (!names[i].empty()) upper.insert(UpperCase(names[i]));
  return upper;
}

}  // namespace

TLookupAllowlist::TLookupAllowlist(std::string_view Tables, std::string_view Columns)
    : FTables(Names(Tables)), FColumns(Names(Columns)) {}

// Names are compared whole, so an entry EMP does not allow HR.EMP.
bool TLookupAllowlist::Allows(const std::set<std::string>& Names, std::string_view Name) {
  return Names.empty() || Names.count(UpperCase(Name)) > 0;
}

TLookupAllowlist ReadLookupAllowlist(const std::string& ServerRoot) {
  TStringList lines;
  ReadSiteSection(ServerRoot, "Lookups", lines);
  return TLookupAllowlist(Trim(lines.Values("Tables")), Trim(lines.Values("Columns")));
}

}  // namespace tarvel
