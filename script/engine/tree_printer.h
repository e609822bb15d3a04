// Renders an expression tree as one line of text, for tests and for
// looking at what the compiler made:
//   SCRIPT(SEND('A'), IF(X, SEND('B'), SEND('C')), SCRIPT(), SEND('D'#13#10))
// A call is its upper-case name with its arguments in parentheses; a
// variable its name; an array element NAME[i, j]; a constant a script
// literal (texts between apostrophes with '' for an apostrophe and #n for
// characters below 32, integers in decimal, floats as the engine writes
// them, TRUE and FALSE).
#pragma once

#include <string>

#include "script/engine/expr.h"
#include "script/engine/value.h"

namespace tarvel {

std::string PrintTree(const TExpr& e);
// A value as a script literal.
std::string PrintLiteral(const TValue& v);

}  // namespace tarvel
