/*
 * Runs a library's broker for the lifetime of a TExtensionLibrary object and forwards the two C
 * exports to it. The constructor stores the broker in Application, where the exports find it; the
 * destructor takes it away again before freeing it.
 */
#include "framework/extension_library.h"

#include "framework/core_contract/entry_points.h"
#include "rtl/platform/com.h"

namespace tarvel {

TMatrixApplication* Application = nullptr;

TExtensionLibrary::TExtensionLibrary(TComponentClass ModuleClass, TBrokerVariant Variant)
    : FVariant(Variant) {
  Application = new TMatrixApplication(Variant);
  if (FVariant == TBrokerVariant::Standard) ComInitializeMultithreaded();
  Application->Initialize();
  Application->RegisterModuleClass(ModuleClass);
  Application->Run();
}

TExtensionLibrary::~TExtensionLibrary() {
  TMatrixApplication* broker = Application;
  // Cleared before the delete, so an export called from here on does nothing; a module's OnDestroy
  // finds no broker here either.
  Application = nullptr;
  delete broker;
  // COM was started before a module could be built, so it ends after the last one is freed.
  if (FVariant == TBrokerVariant::Standard) ComUninitialize();
}

}  // namespace tarvel

extern "C" {

void KxExtensionProc(tarvel::TIdPeerThread* AThread, tarvel::TIdHTTPRequestInfo* RequestInfo,
                     tarvel::TIdHTTPResponseInfo* ResponseInfo) {
  // Without a broker the response is left as it came.
  if (tarvel::Application) tarvel::Application->HandleRequest(AThread, RequestInfo, ResponseInfo);
}

void SetMaxConnections(int32_t Connections) {
  if (tarvel::Application) tarvel::Application->SetMaxConnections(Connections);
}

}  // extern "C"

// The exports must keep the types the core engine looks them up with.
static_assert(std::is_same_v<decltype(&KxExtensionProc), tarvel::TKxExtensionProc>);
static_assert(std::is_same_v<decltype(&SetMaxConnections), tarvel::TSetMaxConnections>);
