// The base class of every extension's dispatch module: a container of the
// extension's components with one event, OnDispatch, that handles a request.
#pragma once

#include "framework/core_contract/records.h"
#include "rtl/component.h"

namespace tarvel {

class TKxMatrixModule : public TDataModule {
public:
  using TDataModule::TDataModule;

  // Calls OnDispatch; without one, answers 500 (body left as it is) and logs
  // "Dispatch event not assigned in module " + Name().
  void Dispatch(TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                TIdHTTPResponseInfo* ResponseInfo);

  TIdHTTPGetEvent OnDispatch;

  std::string ClassName() const override { return "TKxMatrixModule"; }
};

// Logs through the request's server object, if the request has one.
void LogToServer(const TIdHTTPRequestInfo* RequestInfo, const std::string& Text, int32_t Level);

}  // namespace tarvel
