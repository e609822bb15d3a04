#include "extensions/script/trvs_module.h"

#include "script/libs/standard_libs.h"

namespace tarvel {

TmdTRVS::TmdTRVS(TComponent* AOwner)
    : TKxMatrixModule(AOwner, "mdTRVS"),
      TRVS(CreateEngine(this)),
      ObjectLibraries(this),
      WrapperManager(ObjectLibraries.WrapperManager),
      TStringsLib(ObjectLibraries.TStringsLib),
      DataSetLib(ObjectLibraries.DataSetLib),
      CollectionLib(ObjectLibraries.CollectionLib) {
  TStandardLibs libs = AttachStandardLibs(this, *TRVS);
  UtilsLib = libs.UtilsLib;
  FilesLib = libs.FilesLib;
  OnCreate = [this](TObject* Sender) { KxMatrixModuleCreate(Sender); };
  OnDispatch = [this](TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                      TIdHTTPResponseInfo* ResponseInfo) {
    KxMatrixModuleDispatch(AThread, RequestInfo, ResponseInfo);
  };
}

TWebScript* TmdTRVS::CreateEngine(TComponent* Owner) {
  TWebScript* engine = Create<TWebScript>(Owner);
  engine->SetName("TRVS");
  engine->SetMode(tmHtmlASP);
  engine->SetTimeout(0);
  return engine;
}

void TmdTRVS::KxMatrixModuleCreate(TObject*) { RegisterHostFunctions(*TRVS, Current_); }

// Instances live as long as the library, so the file is read once each; a
// file that cannot be read fails this request (500) and is tried again.
void TmdTRVS::ReadSettingsOnce(const std::string& ServerRoot) {
  if (SettingsRead_) return;
  Settings_ = LoadTrvsSettings(ServerRoot);
  SettingsRead_ = true;
  if (Settings_.ObjectLibraries) ObjectLibraries.Attach(*TRVS);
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
