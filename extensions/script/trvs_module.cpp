#include "extensions/script/trvs_module.h"

#include <algorithm>
#include <climits>

#include "framework/core_contract/running_work.h"
#include "script/libs/standard_libs.h"

namespace tarvel {

TmdTRVS::TmdTRVS(TComponent* AOwner)
    : TKxMatrixModule(AOwner, "mdTRVS"),
      TRVS(CreateEngine(this)),
      ObjectLibraries(this),
      WrapperManager(ObjectLibraries.WrapperManager),
      TStringsLib(ObjectLibraries.TStringsLib),
      DataSetLib(ObjectLibraries.DataSetLib),
      CollectionLib(ObjectLibraries.CollectionLib),
      Databases(Create<TDatabases>(this)) {
  Databases->SetName("Databases");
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
  TRVS->SetTimeout(Settings_.Timeout);
  TRVS->SetMaxMemory(Settings_.MaxMemory);
  TRVS->SetKeptPrograms(static_cast<int>(std::min<uint32_t>(Settings_.CompiledPages, INT32_MAX)));
  if (Settings_.ObjectLibraries) {
    Databases->LoadFromConfig(ServerRoot);
    ObjectLibraries.Attach(*TRVS);
  }
  SettingsRead_ = true;
}

// A production site shows no source, and the error log says why.
void TmdTRVS::HideSource(const TIdHTTPRequestInfo& RequestInfo, TIdHTTPResponseInfo& ResponseInfo) const {
  constexpr int32_t kLogErrors = 3;  // syslog "error"
  LogMessages(RequestInfo, kLogErrors);
  ResponseInfo.SetResponseNo(500);
  ResponseInfo.ContentType = "text/plain";
  ResponseInfo.SetContentText(ResponseInfo.ResponseText);
}

// One line per message, naming the page, so a failed page can be found.
void TmdTRVS::LogMessages(const TIdHTTPRequestInfo& RequestInfo, int32_t Level) const {
  if (!RequestInfo.Server) return;
  const TMsgs& msgs = TRVS->Msgs();
  for (int i = 0; i < msgs.Count(); ++i)
    RequestInfo.Server->Log("Script page " + RequestInfo.Document + ": " + msgs.Items(i).FormattedText(), Level);
}

// A page with compile errors goes back as it was loaded (with HideSource a
// generic 500, its messages logged); a run that fails leaves what it wrote
// before the failure.
void TmdTRVS::KxMatrixModuleDispatch(TIdPeerThread*, TIdHTTPRequestInfo* RequestInfo,
                                     TIdHTTPResponseInfo* ResponseInfo) {
  struct TServing {
    TtrvCurrentRequest& Current;
    ~TServing() { Current.Request = nullptr; }
  } serving{Current_};
  ReadSettingsOnce(RequestInfo->ServerRoot);
  ObjectLibraries.RestorePage();
  Current_.Request = RequestInfo;
  TRVS->SetText(ResponseInfo->ContentText);
  TRVS->SetMode(tmHtmlASP);
  if (ResponseInfo->ContentType == kScriptPageType) ResponseInfo->ContentType = kScriptAnswerType;
  // A page compiled before is run again where nothing could tell it from
  // a fresh compilation.
  TRVS->CompileOrReuse();
  if (TRVS->Msgs().HasErrors()) {
    if (Settings_.HideSource) HideSource(*RequestInfo, *ResponseInfo);
    return;
  }
  {
    // The server asks a run to stop when it stops and the run outlives the
    // grace period.
    TRunningWorkScope running(TRVS, [engine = TRVS] { engine->RequestStop(); });
    if (!TRVS->Execute()) LogMessages(*RequestInfo, kLogDebug);
  }
  // The output moves out and the variables are freed, so a page that built
  // a big value does not hold it until this instance runs again.
  ResponseInfo->SetContentText(TRVS->TakeOutput(0));
  TRVS->ReleaseVariables();
}

}  // namespace tarvel
