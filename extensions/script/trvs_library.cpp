// trvs: the script page extension library.
#include "extensions/script/trvs_module.h"
#include "framework/extension_library.h"
#include "script/libs/object_bridge.h"

namespace {
// Declared before the library object, so destroyed after it: once every
// module instance (and engine) is gone, what the library registered with
// the object bridge goes too.
struct TObjectBridgeUnload {
  ~TObjectBridgeUnload() { tarvel::TObjectBridge::Instance().Unload(); }
} theObjectBridgeUnload;
}  // namespace

TARVEL_EXTENSION_LIBRARY(tarvel::TmdTRVS, tarvel::TBrokerVariant::Standard)
