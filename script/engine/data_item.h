// Named values a script can see: constants, and variables that take the
// type of the first value they are given.
#pragma once

#include <string>
#include <string_view>

#include "script/engine/type_codes.h"
#include "script/engine/value.h"

namespace tarvel {

class TDataItem {
public:
  // The name is kept in upper case (ASCII letters only).
  explicit TDataItem(std::string_view name);
  virtual ~TDataItem();
  TDataItem(const TDataItem&) = delete;
  TDataItem& operator=(const TDataItem&) = delete;

  virtual void Clear() {}
  virtual void SetValue(TValue v) {}

  // A variable whose type still has the VOID bit has no value yet.
  bool IsUndefined() const { return (Type & tcVoid) != 0; }

  std::string Name;
  TTypeCode Type = tcVoid;
  bool IsGlobal = false;  // a host data item
  TValue Value;
};

class TConstant : public TDataItem {
public:
  explicit TConstant(std::string_view name, TValue v = TValue());
  void Clear() override {}
  // Takes the value and its type, without object detection.
  void SetValue(TValue v) override;
};

class TVariable : public TDataItem {
public:
  explicit TVariable(std::string_view name);
  // Back to "not yet assigned" (VAR VOID).
  void Clear() override;
  // Takes the value and its type with object detection, plus VAR.
  void SetValue(TValue v) override;
};

}  // namespace tarvel
