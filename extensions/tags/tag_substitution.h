// Steps that rewrite a tag's parameters from the page variables before the
// tag's action runs.
#pragma once

#include "extensions/tags/tag_variables.h"
#include "rtl/strings.h"

namespace tarvel {

// Colon substitution. In the value part of every entry that holds a ":"
// (the text after its first "=", or the whole entry), for each variable
// line in list order, every ":name" (name without regard to case) is
// replaced by the lookup of that name. Each line's pass sees what earlier
// passes inserted, never what it inserts itself.
void ColonSubstitution(TStrings& TagParams, const TTagVariables& Variables);

// Hash substitution. An entry that begins with "#name#" (or "#" and no
// second "#", naming the empty name) takes the lookup of that name as its
// value part, when that lookup is not empty.
void HashSubstitution(TStrings& TagParams, const TTagVariables& Variables);

}  // namespace tarvel
