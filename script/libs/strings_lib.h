// The string list library: TStrings and TStringList for scripts.
//
//   L := TStringList.Create;
//   L.Add('b'); L.Add('a'); L.Sorted := true;
//   if L.Find('b', i) then Send(i);      // 1
#pragma once

#include "script/libs/wrapper_manager.h"

namespace tarvel {

class TwsTStringsLib : public TClassWrapper {
public:
  using TClassWrapper::TClassWrapper;
  std::string ClassName() const override { return "TwsTStringsLib"; }
  void RegisterClasses() override;
};

}  // namespace tarvel
