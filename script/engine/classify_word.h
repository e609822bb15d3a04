// The keyword and symbol tables: which token kind a word or a symbol text
// gives.
#pragma once

#include <string_view>

#include "script/engine/token.h"

namespace tarvel {

// The kind of a keyword (in any letter case) or of a symbol text; Name for
// anything else.
TTokenKind ClassifyWordText(std::string_view text);

}  // namespace tarvel
