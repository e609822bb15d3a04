// Dispatch modules and helpers shared by the framework tests and the test
// extension library built from them.
#pragma once

#include <string>

#include "framework/extension_library.h"
#include "rtl/exception.h"
#include "tests/support/gate.h"

namespace tarvel::testing {

// Answers with its own name as the body; "action=throw" raises, a gate
// parameter holds the request until the gate opens.
class TEchoModule : public TKxMatrixModule {
public:
  explicit TEchoModule(TComponent* AOwner, const std::string& StoredName = "OracleMainModule")
      : TKxMatrixModule(AOwner, StoredName) {
    OnDispatch = [this](TIdPeerThread*, TIdHTTPRequestInfo* Request, TIdHTTPResponseInfo* Response) {
      if (Gate* gate = Gate::From(Request->Params.Values("gate"))) gate->Enter();
      Response->SetResponseNo(201);
      if (Request->Params.Values("action") == "throw") throw Exception("boom in " + Name());
      Response->SetContentText(Name());
    };
  }
};

}  // namespace tarvel::testing
