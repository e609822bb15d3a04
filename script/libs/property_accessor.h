// The callback of every published property that the object bridge exposes:
// called with the object alone it reads the property, with the object and
// a value it writes it (and gives the value back).
#pragma once

#include "script/libs/object_bridge.h"

namespace tarvel {

void PropertyAccessor(TMethodFunc& Func, int Pattern, const TArgList& Args, TValue& Result);

// The published property that an exposed function name stands for: the
// name without the "_" that a reserved name was given.
std::string PropertyNameOf(std::string_view functionName);

}  // namespace tarvel
