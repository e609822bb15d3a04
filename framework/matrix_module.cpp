/*
 * Passes a request to the handler assigned to the module, or answers 500 and logs that none is
 * assigned.
 */
#include "framework/matrix_module.h"

namespace tarvel {

void LogToServer(const TIdHTTPRequestInfo* RequestInfo, const std::string& Text, int32_t Level) {
  // Without a request or a server the entry is dropped.
  if (RequestInfo && RequestInfo->Server) RequestInfo->Server->Log(Text, Level);
}

void TKxMatrixModule::Dispatch(TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                               TIdHTTPResponseInfo* ResponseInfo) {
  if (OnDispatch) {
    OnDispatch(AThread, RequestInfo, ResponseInfo);
    return;
  }
  ResponseInfo->SetResponseNo(500);
  LogToServer(RequestInfo, "Dispatch event not assigned in module " + Name(), kLogDebug);
}

}  // namespace tarvel
