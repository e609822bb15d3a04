// A place in a script module. Tokens, expression nodes and messages carry
// one, so every message can name the line and column it is about.
#pragma once

#include <cstdint>

namespace tarvel {

struct TSourcePos {
  int32_t CharIndex = -1;  // 1-based index of the character in the module text
  int32_t Line = -1;       // 1-based
  int32_t Column = -1;     // 1-based
  int32_t ModuleIndex = 0;  // index into the module table of the message list

  // An unset position still knows its module, so a node made before any
  // token was read reports the right file.
  static TSourcePos Unset(int32_t moduleIndex) { return TSourcePos{-1, -1, -1, moduleIndex}; }
  bool IsUnset() const { return CharIndex == -1 && Line == -1 && Column == -1; }
  friend bool operator==(const TSourcePos&, const TSourcePos&) = default;
};

}  // namespace tarvel
