// Dispatch modules and helpers shared by the framework tests and the test
// extension library built from them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "framework/extension_library.h"
#include "rtl/exception.h"

namespace tarvel::testing {

// Holds a handler inside a request until the test opens it. It travels to
// the handler as a parameter holding its address ("gate=<address>"), which
// works because the test and the extension share one process.
class Gate {
public:
  void Enter() {
    std::unique_lock<std::mutex> hold(FLock);
    FEntered = true;
    FChanged.notify_all();
    FChanged.wait(hold, [this] { return FOpen; });
  }
  void WaitEntered() {
    std::unique_lock<std::mutex> hold(FLock);
    FChanged.wait(hold, [this] { return FEntered; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(FLock);
    FOpen = true;
    FChanged.notify_all();
  }
  std::string Param() const { return "gate=" + std::to_string(reinterpret_cast<std::uintptr_t>(this)); }
  static Gate* From(const TStrings& Params) {
    std::string text = Params.Values("gate");
    return text.empty() ? nullptr : reinterpret_cast<Gate*>(std::stoull(text));
  }

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FEntered = false;
  bool FOpen = false;
};

// Answers with its own name as the body; "action=throw" raises, a gate
// parameter holds the request until the gate opens.
class TEchoModule : public TKxMatrixModule {
public:
  explicit TEchoModule(TComponent* AOwner, const std::string& StoredName = "OracleMainModule")
      : TKxMatrixModule(AOwner, StoredName) {
    OnDispatch = [this](TIdPeerThread*, TIdHTTPRequestInfo* Request, TIdHTTPResponseInfo* Response) {
      if (Gate* gate = Gate::From(Request->Params)) gate->Enter();
      Response->SetResponseNo(201);
      if (Request->Params.Values("action") == "throw") throw Exception("boom in " + Name());
      Response->SetContentText(Name());
    };
  }
};

}  // namespace tarvel::testing
