// What turns a dispatch module class into an extension library: the
// library-wide broker, the two exports (KxExtensionProc, SetMaxConnections)
// and the start-up and shut-down sequences. An extension names its module
// class once, at namespace scope in one of its source files:
//
//   TARVEL_EXTENSION_LIBRARY(TfrmTags, tarvel::TBrokerVariant::Standard)
#pragma once

#include "framework/matrix_application.h"
#include "framework/matrix_module.h"

namespace tarvel {

// The library's broker, from load to unload. Library-wide: every module
// links its own copy of the framework, so each library has its own broker.
extern TMatrixApplication* Application;

class TExtensionLibrary {
public:
  // Start-up: broker, COM (standard variant only), Initialize,
  // RegisterModuleClass, Run.
  TExtensionLibrary(TComponentClass ModuleClass, TBrokerVariant Variant);
  // Shut-down: every module instance (each runs its OnDestroy), the broker,
  // then COM.
  ~TExtensionLibrary();
  TExtensionLibrary(const TExtensionLibrary&) = delete;
  TExtensionLibrary& operator=(const TExtensionLibrary&) = delete;

private:
  TBrokerVariant FVariant;
};

}  // namespace tarvel

#define TARVEL_EXTENSION_LIBRARY(ModuleClass, Variant)                                     \
  namespace {                                                                              \
  ::tarvel::TExtensionLibrary theExtensionLibrary(::tarvel::ComponentClass<ModuleClass>(), \
                                                  Variant);                                \
  }
