// The class wrappers that a script host joins to its wrapper manager, in
// this order: string lists, data sets, collections. Each registers its
// family of classes with the object bridge when the manager asks; until a
// family's classes are built, its wrapper registers nothing of its own.
#pragma once

#include "script/libs/collection_lib.h"
#include "script/libs/strings_lib.h"
#include "script/libs/wrapper_manager.h"

namespace tarvel {

class TwsDataSetLib : public TClassWrapper {
public:
  using TClassWrapper::TClassWrapper;
  std::string ClassName() const override { return "TwsDataSetLib"; }
};

}  // namespace tarvel
