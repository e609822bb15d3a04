// The broker of an extension library: owns a pool of dispatch module
// instances, lends one to each request, limits how many are lent out at
// once, and turns failures into status 500 and a log entry.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "framework/core_contract/records.h"
#include "rtl/component.h"

namespace tarvel {

// The request filter library's copy of the framework lets pool failures
// pass out to the core engine and keeps the body when a handler fails.
enum class TBrokerVariant { Standard, RequestFilter };

inline constexpr int32_t kDefaultMaxConnections = 128;

class TMatrixApplication : public TComponent {
public:
  explicit TMatrixApplication(TBrokerVariant Variant = TBrokerVariant::Standard);
  ~TMatrixApplication() override;

  // Fails with "Only One KxMatrix Module Allowed" on a second call.
  virtual void RegisterModuleClass(TComponentClass AClass);
  // Start-up hook registered elsewhere in the library; none is used.
  virtual void Initialize();
  // Installs the handler for errors reaching the library's GUI layer.
  virtual void Run();
  // Called for such errors; does nothing.
  virtual void HandleGuiError(const std::exception& Error);

  // Lends the longest-idle instance, or builds one while the limit allows.
  TComponent* AcquireModule();
  // Returns an instance to the end of the free list.
  void ReleaseModule(TComponent* Module);
  void HandleRequest(TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                     TIdHTTPResponseInfo* ResponseInfo);

  void SetMaxConnections(int32_t Connections);
  int32_t MaxConnections();

  // Snapshot counts, for diagnostics and tests.
  int ActiveCount();
  int FreeCount();

  std::string ClassName() const override { return "TMatrixApplication"; }

private:
  void DispatchAndRelease(TComponent* Module, TIdPeerThread* AThread,
                          TIdHTTPRequestInfo* RequestInfo, TIdHTTPResponseInfo* ResponseInfo);

  const TBrokerVariant FVariant;
  bool FGuiErrorHandlerInstalled = false;
  std::mutex FLock;
  TComponentClass FModuleClass = nullptr;          // guarded by FLock
  std::vector<TComponent*> FActive;                // guarded by FLock; not owned (owned as components)
  std::deque<TComponent*> FFree;                   // guarded by FLock; oldest first; not owned
  int32_t FMaxConnections = kDefaultMaxConnections; // guarded by FLock
};

}  // namespace tarvel
