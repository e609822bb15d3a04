// TrvNoid: refuses requests that carry no identification with 403 and an
// empty body; identified requests pass with the response as the core
// engine prepared it.
#include "framework/extension_library.h"

namespace tarvel {

class TKxMatrixModule1 : public TKxMatrixModule {
public:
  explicit TKxMatrixModule1(TComponent* AOwner) : TKxMatrixModule(AOwner, "KxMatrixModule1") {
    OnDispatch = [this](TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                        TIdHTTPResponseInfo* ResponseInfo) {
      KxMatrixModuleDispatch(AThread, RequestInfo, ResponseInfo);
    };
  }
  std::string ClassName() const override { return "TKxMatrixModule1"; }

private:
  void KxMatrixModuleDispatch(TIdPeerThread*, TIdHTTPRequestInfo* RequestInfo,
                              TIdHTTPResponseInfo* ResponseInfo) {
    if (!RequestInfo->Identity.empty()) return;
    ResponseInfo->SetContentText("");
    ResponseInfo->SetResponseNo(403);
  }
};

}  // namespace tarvel

TARVEL_EXTENSION_LIBRARY(tarvel::TKxMatrixModule1, tarvel::TBrokerVariant::RequestFilter)
