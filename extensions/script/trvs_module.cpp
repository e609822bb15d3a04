#include "extensions/script/trvs_module.h"

#include "script/libs/standard_libs.h"

namespace tarvel {

TmdTRVS::TmdTRVS(TComponent* AOwner) : TKxMatrixModule(AOwner, "mdTRVS") {
  TRVS = Create<TWebScript>(this);
  TRVS->SetName("TRVS");
  TRVS->SetMode(tmHtmlASP);
  TRVS->SetTimeout(0);
  TStandardLibs libs = AttachStandardLibs(this, *TRVS);
  UtilsLib = libs.UtilsLib;
  FilesLib = libs.FilesLib;
  OnCreate = [this](TObject* Sender) { KxMatrixModuleCreate(Sender); };
  OnDispatch = [this](TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                      TIdHTTPResponseInfo* ResponseInfo) {
    KxMatrixModuleDispatch(AThread, RequestInfo, ResponseInfo);
  };
}

void TmdTRVS::KxMatrixModuleCreate(TObject*) { RegisterHostFunctions(*TRVS, Current_); }

// Instances live as long as the library, so the file is read once each; a
// file that cannot be read fails this request (500) and is tried again.
void TmdTRVS::ReadSettingsOnce(const std::string& ServerRoot) {
  if (SettingsRead_) return;
  Settings_ = LoadTrvsSettings(ServerRoot);
  SettingsRead_ = true;
}

// A page with compile errors goes back as it was loaded; a run that fails
// leaves what it wrote before the failure. The messages stay in the engine.
void TmdTRVS::KxMatrixModuleDispatch(TIdPeerThread*, TIdHTTPRequestInfo* RequestInfo,
                                     TIdHTTPResponseInfo* ResponseInfo) {
  struct TServing {
    TtrvCurrentRequest& Current;
    ~TServing() { Current.Request = nullptr; }
  } serving{Current_};
  ReadSettingsOnce(RequestInfo->ServerRoot);
  Current_.Request = RequestInfo;
  TRVS->SetText(ResponseInfo->ContentText);
  TRVS->SetMode(tmHtmlASP);
  if (ResponseInfo->ContentType == kScriptPageType) ResponseInfo->ContentType = kScriptAnswerType;
  TRVS->Compile();
  if (TRVS->Msgs().HasErrors()) return;
  TRVS->Execute();
  ResponseInfo->SetContentText(TRVS->GetOutput(0));
}

}  // namespace tarvel
