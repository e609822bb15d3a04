// Shortcuts for the most common calls: operators whose function works on
// values alone, assignment and IF.
//
// Choosing a pattern depends only on the argument types, and among the
// arguments only the types of data items can change between two calls.
// So once a call has chosen, the frame keeps a shortcut together with the
// item types it was chosen for; while they hold, the call node runs the
// shortcut, which evaluates the same arguments in the same order and runs
// the same function body, without the frame's argument list.
#pragma once

#include "script/engine/types.h"

namespace tarvel {

class TFunction;
class TArgList;
struct TCallFrame;

// Settles frame.QuickRun (null when the call has no shortcut) for the
// pattern just chosen (frame.Pattern); effective holds the argument types
// as that pattern takes them. Only for an engine without an object bridge:
// with one, the types of constants may change too.
void PlanQuick(const TFunction& f, const TArgList& args, const TTypes& effective, TCallFrame& frame);

}  // namespace tarvel
