// A list of type codes: a function's parameter pattern (one code per
// parameter) or the types of a call's arguments (one per argument).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "script/engine/type_codes.h"

namespace tarvel {

class TTypes {
public:
  TTypes();
  TTypes(std::initializer_list<TTypeCode> codes);
  // count codes of 0, for filling with Set.
  explicit TTypes(int count);

  void Add(TTypeCode code);
  // The code at i; VOID for an i outside the list.
  TTypeCode Get(int i) const;
  // Stores the code at i; an i outside the list is ignored.
  void Set(int i, TTypeCode code);
  int Count() const { return static_cast<int>(Codes_.size()); }
  // Empties the list, keeping its room (for pooled lists).
  void Clear() { Codes_.clear(); }
  // Count codes of 0 (for pooled lists).
  void Resize(int count);

  // "(" the TypeText of each code separated by ", " ")"; "()" when empty.
  std::string AsText() const;

  // Whether argument types args fit this pattern; fills effective (one code
  // per argument) with how each argument is handed over.
  bool Match(const TTypes& args, TTypes& effective) const;
  // The same test, raising ERTE with a message naming the function and the
  // first argument that does not fit.
  void CheckArgs(std::string_view functionName, const TTypes& args, TTypes& effective) const;

  friend bool operator==(const TTypes&, const TTypes&) = default;

private:
  void Grow();

  std::vector<TTypeCode> Codes_;
};

}  // namespace tarvel
