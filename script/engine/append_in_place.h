// "s := s + e" on a string variable, done by appending to the variable's
// own text. The general call builds a new string from a copy of s every
// time, so a loop that grows a text piece by piece would take time
// quadratic in its length.
#pragma once

namespace tarvel {

class TFuncExpr;

// Whether set, a call of "SET", has the form SET(V, +(V, E)) with V a
// plain variable and E a constant or a plain variable. The form does not
// change while a tree runs, so a call node looks once.
bool HasAppendShape(const TFuncExpr& set);

// For a set of that form: if V is a defined string variable, E a string,
// and nothing watches the run (OnDebug, OnVarChange), appends E's text to V
// in place with the checks the general call makes (the "+" node's stop,
// time-out and position) and returns true. Otherwise returns false having
// done nothing, and the call goes the general way.
bool AppendInPlace(TFuncExpr& set);

}  // namespace tarvel
