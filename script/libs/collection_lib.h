// The collection library: TCollection, TCollectionItem and TNamedItem for
// scripts.
//
//   C := TCollection.Create(TNamedItem);
//   C.Add.Name := 'first';
//   Send(C.Items('FIRST').Index);       // 0
#pragma once

#include "script/libs/wrapper_manager.h"

namespace tarvel {

class TwsCollectionLib : public TClassWrapper {
public:
  using TClassWrapper::TClassWrapper;
  std::string ClassName() const override { return "TwsCollectionLib"; }
  void RegisterClasses() override;
};

}  // namespace tarvel
