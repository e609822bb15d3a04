// The tag vocabulary of TRVTags: 35 tag names, each with its action. A tag
// name outside the table reads the page variable of that name.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "extensions/tags/tag_variables.h"
#include "rtl/strings.h"

namespace tarvel {

// One tag as its action sees it, after colon and hash substitution.
struct TTagCall {
  const TStrings& TagParams;
  TTagVariables& Variables;
  // A parameter's value, empty when absent.
  std::string Param(std::string_view Name) const { return TagParams.Values(Name); }
};

// Returns the text that replaces the tag.
using TTagAction = std::string (*)(TTagCall& Call);

struct TTagEntry {
  std::string_view Name;
  TTagAction Action;
};

inline constexpr size_t kTagCount = 35;
extern const std::array<TTagEntry, kTagCount> TagNames;

// The first entry whose name equals TagString without regard to case, or null.
const TTagEntry* FindTag(std::string_view TagString);

}  // namespace tarvel
