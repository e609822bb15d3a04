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
//
// For the most common calls the choice also settles a shortcut: operators
// whose function works on values alone, assignment and IF. While the types
// of the data items among the arguments stay as they were, the call node
// runs the shortcut and skips the frame altogether.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "script/engine/expr.h"
#include "script/engine/function.h"
#include "script/engine/type_codes.h"

namespace tarvel {

// Runs a call node's shortcut; false, with nothing done, when a data
// item's type has changed since the choice.
using TQuickRun = bool (*)(TFuncExpr& node, TValue& result);

struct TCallFrame {
  static constexpr int kMaxQuickArgs = TValueArgs::kMax;

  // Forgets the choice (the arguments or the function changed).
  void Invalidate() {
    CachedFunc = nullptr;
    QuickRun = nullptr;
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

  // The shortcut (quick_call.h), null when there is none; the function's
  // op when it works on values; per argument that reads a data item, the
  // item's type the choice was made for.
  TQuickRun QuickRun = nullptr;
  TValueOp QuickOp = nullptr;
  uint8_t QuickResultKinds = 0;  // the kinds of result that pass the op's result check, as bits by kind
  std::array<TTypeCode, kMaxQuickArgs> QuickType{};
};

}  // namespace tarvel
