// ParamsEcho: the extension the request harness routes to, so that the
// query and body parameters travel the whole way into a request record.
// It answers the decoded document and parameters as text; unlike the core
// tests' probe it does nothing a request could steer.
#include <string>

#include "framework/extension_library.h"

namespace tarvel::fuzzing {

class TParamsEchoModule : public TKxMatrixModule {
public:
  explicit TParamsEchoModule(TComponent* AOwner) : TKxMatrixModule(AOwner, "ParamsEchoModule") {
    OnDispatch = [](TIdPeerThread*, TIdHTTPRequestInfo* Request, TIdHTTPResponseInfo* Response) {
      Response->ContentType = "text/plain";
      Response->SetContentText("Document=" + Request->Document + "\nParams=" + Request->Params.CommaText() + "\n");
    };
  }
};

}  // namespace tarvel::fuzzing

TARVEL_EXTENSION_LIBRARY(tarvel::fuzzing::TParamsEchoModule, tarvel::TBrokerVariant::Standard)
