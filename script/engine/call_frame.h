// The scratch space of one call in progress. A call node keeps one for its
// own calls, so that running a loop allocates nothing per call; other
// callers take one from the engine's pool.
//
// Choosing a pattern depends only on the function and the argument types,
// so the frame keeps the last choice together with what follows from it:
// which arguments go over as they are, which are evaluated into which
// constant node, and which argument types may differ next time (those of
// variables and array elements, and of constants while an object bridge
// may take an integer for a handle; a call's type is its declared result).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "script/engine/expr.h"
#include "script/engine/function.h"
#include "script/engine/type_codes.h"

namespace tarvel {

struct TCallFrame {
  // Forgets the choice (the arguments or the function changed).
  void Invalidate() {
    CachedFunc = nullptr;
  }

  const TFunction* CachedFunc = nullptr;  // not owned; null: nothing chosen yet
  int Pattern = -1;
  // The arguments whose type is looked at again, with the type the choice
  // was made for. A frame serves one argument list until it is invalidated.
  std::vector<std::pair<const TExpr*, TTypeCode>> Checked;
  bool ChosenBridged = false;             // an object bridge was installed when choosing
  TArgList Handed;                        // what the function receives
  // Arguments evaluated before each call, first to last, each into its
  // constant node (which Handed holds).
  std::vector<std::pair<TExpr*, TConstExpr*>> Evaluated;
  std::vector<std::unique_ptr<TConstExpr>> Slots;  // owned, one per evaluated argument
  bool Busy = false;                      // a call through this frame is in progress
};

}  // namespace tarvel
