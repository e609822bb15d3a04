// The page variables of one module instance: an ordered name=value list
// that only grows. A lookup yields the value of the first line of that
// name (names compared without regard to case), or empty text; a line
// without "=" has the empty name and is never found.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "rtl/strings.h"

namespace tarvel {

class TTagVariables {
public:
  // Appends Line, unless the very same line is already held: a copy could
  // never change a lookup, and pages that set their variables on every
  // request would otherwise grow the list for as long as the instance lives.
  void Add(const std::string& Line);
  std::string Lookup(std::string_view Name) const;
  const TStringList& Lines() const { return FLines; }

private:
  TStringList FLines;
  std::unordered_set<std::string> FHeld;                 // every line of FLines
  std::unordered_map<std::string, std::string> FFirst;   // upper-case name -> first value
};

}  // namespace tarvel
