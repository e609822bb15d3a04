#include "core/session_changes.h"

#include <set>

#include "rtl/text.h"

namespace tarvel {

std::string SessionKey(const std::string& Name) { return LowerCase(Name); }

std::vector<TSessionChange> SessionChanges(const TStringList& Before, const TStringList& After) {
  std::vector<TSessionChange> changes;
  std::set<std::string> seen;
  for (const TStringList* list : {&After, &Before})
    for (int i = 0; i < list->Count(); ++i) {
      std::string key = SessionKey(list->Names(i));
      if (!seen.insert(key).second) continue;
      // The first line of a name is its value, as the extensions read it.
      std::string before = Before.Values(key), after = After.Values(key);
      if (before == after) continue;
      changes.push_back({key, after.empty() ? std::nullopt : std::optional<std::string>(after)});
    }
  return changes;
}

}  // namespace tarvel
