/*
 * Fills an ordered list together with the two indexes that reject repeats and answer lookups.
 */
#include "extensions/tags/tag_variables.h"

#include "rtl/text.h"

namespace tarvel {

void TTagVariables::Add(const std::string& Line) {
  if (!FHeld.insert(Line).second) return;
  FLines.Add(Line);
  size_t eq = Line.find('=');
  // try_emplace leaves an existing key alone, so after "a=1" and "A=2" a lookup of "a" gives "1".
  if (eq != std::string::npos) FFirst.try_emplace(UpperCase(Line.substr(0, eq)), Line.substr(eq + 1));
}

std::string TTagVariables::Lookup(std::string_view Name) const {
  auto it = FFirst.find(UpperCase(Name));
  return it == FFirst.end() ? std::string() : it->second;
}

}  // namespace tarvel
