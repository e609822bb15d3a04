#include "framework/matrix_application.h"

#include <algorithm>

#include "framework/matrix_module.h"
#include "rtl/exception.h"

namespace tarvel {

namespace {
constexpr const char* kModuleErrorBody = "Error while server module executed";
}

TMatrixApplication::TMatrixApplication(TBrokerVariant Variant) : TComponent(nullptr), FVariant(Variant) {}

TMatrixApplication::~TMatrixApplication() {
  // Every module instance, lent out or idle, is an owned component: free
  // them here (each runs its OnDestroy) while the lists still exist.
  DestroyComponents();
  FGuiErrorHandlerInstalled = false;
}

void TMatrixApplication::RegisterModuleClass(TComponentClass AClass) {
  std::lock_guard<std::mutex> hold(FLock);
  if (FModuleClass) throw Exception("Only One KxMatrix Module Allowed");
  FModuleClass = AClass;
}

void TMatrixApplication::Initialize() {}

void TMatrixApplication::Run() { FGuiErrorHandlerInstalled = true; }

void TMatrixApplication::HandleGuiError(const std::exception&) {}

TComponent* TMatrixApplication::AcquireModule() {
  std::lock_guard<std::mutex> hold(FLock);
  // The limit counts lent-out instances only; idle ones do not lift it.
  if (FMaxConnections > 0 && static_cast<int32_t>(FActive.size()) >= FMaxConnections)
    throw Exception("Too many active connections");
  if (!FFree.empty()) {
    TComponent* module = FFree.front();
    FFree.pop_front();
    FActive.push_back(module);
    return module;
  }
  if (!FModuleClass) throw Exception("No TARVEL Modules registered");
  // Built under the lock, so instance creations never overlap.
  TComponent* module = FModuleClass(this);
  FActive.push_back(module);
  return module;
}

void TMatrixApplication::ReleaseModule(TComponent* Module) {
  std::lock_guard<std::mutex> hold(FLock);
  auto it = std::find(FActive.begin(), FActive.end(), Module);
  if (it != FActive.end()) FActive.erase(it);
  FFree.push_back(Module);
}

void TMatrixApplication::DispatchAndRelease(TComponent* Module, TIdPeerThread* AThread,
                                            TIdHTTPRequestInfo* RequestInfo,
                                            TIdHTTPResponseInfo* ResponseInfo) {
  // The module goes back to the pool before anything else happens, on every way out.
  struct ReleaseOnExit {
    TMatrixApplication* Broker;
    TComponent* Module;
    ~ReleaseOnExit() { Broker->ReleaseModule(Module); }
  } release{this, Module};
  auto* dispatcher = dynamic_cast<TKxMatrixModule*>(Module);
  if (!dispatcher) throw Exception("No Dispatcher Component found");
  dispatcher->Dispatch(AThread, RequestInfo, ResponseInfo);
}

void TMatrixApplication::HandleRequest(TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                                       TIdHTTPResponseInfo* ResponseInfo) {
  if (FVariant == TBrokerVariant::RequestFilter) {
    // Pool failures pass out to the caller untouched; a failing handler
    // gives 500 and a log entry but keeps the body.
    TComponent* module = AcquireModule();
    try {
      DispatchAndRelease(module, AThread, RequestInfo, ResponseInfo);
    } catch (const std::exception& e) {
      ResponseInfo->SetResponseNo(500);
      LogToServer(RequestInfo, e.what(), kLogDebug);
    }
    return;
  }
  // Every error of the common error type, from the pool or the handler,
  // becomes 500 with the fixed body and a log entry.
  try {
    DispatchAndRelease(AcquireModule(), AThread, RequestInfo, ResponseInfo);
  } catch (const std::exception& e) {
    ResponseInfo->SetResponseNo(500);
    ResponseInfo->SetContentText(kModuleErrorBody);
    LogToServer(RequestInfo, e.what(), kLogDebug);
  }
}

void TMatrixApplication::SetMaxConnections(int32_t Connections) {
  std::lock_guard<std::mutex> hold(FLock);
  FMaxConnections = Connections;
}

int32_t TMatrixApplication::MaxConnections() {
  std::lock_guard<std::mutex> hold(FLock);
  return FMaxConnections;
}

int TMatrixApplication::ActiveCount() {
  std::lock_guard<std::mutex> hold(FLock);
  return static_cast<int>(FActive.size());
}

int TMatrixApplication::FreeCount() {
  std::lock_guard<std::mutex> hold(FLock);
  return static_cast<int>(FFree.size());
}

}  // namespace tarvel
