// What a request did to its session's variables, found by comparing the
// Content it ended with against the Content it was handed. Names are found
// without regard to case, as the Content list reads them, so a variable's
// key is its name in lower case. An empty value is the same as an absent
// one, so a variable that ends empty is removed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rtl/strings.h"

namespace tarvel {

struct TSessionChange {
  std::string Key;                   // the variable's name in lower case
  std::optional<std::string> Value;  // nothing: the variable is removed
};

// The variables whose value differs, in the order After (then Before) names them.
std::vector<TSessionChange> SessionChanges(const TStringList& Before, const TStringList& After);
// The variable's key as SessionChanges gives it.
std::string SessionKey(const std::string& Name);

}  // namespace tarvel
