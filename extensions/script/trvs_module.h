// TmdTRVS, the dispatch module of trvs: the loaded page is HTML with script
// code between "<%" and "%>"; the module's engine compiles and runs it, and
// what the script writes is the page.
#pragma once

#include "db/databases.h"
#include "extensions/script/host_functions.h"
#include "extensions/script/trvs_settings.h"
#include "framework/matrix_module.h"
#include "script/engine/web_script.h"
#include "script/libs/object_libraries.h"

namespace tarvel {

class TwsUtilsLib;
class TwsFilesLib;

inline constexpr const char* kScriptPageType = "application/trvs";
inline constexpr const char* kScriptAnswerType = "text/html";

class TmdTRVS : public TKxMatrixModule {
public:
  explicit TmdTRVS(TComponent* AOwner);
  std::string ClassName() const override { return "TmdTRVS"; }

  TWebScript* TRVS;       // owned as a component
  TwsUtilsLib* UtilsLib;  // owned as a component
  TwsFilesLib* FilesLib;  // owned as a component
  // The wrapper manager, its class wrappers and Page, owned as components;
  // the page's engine is attached to them only with ObjectLibraries=1.
  TObjectLibraries ObjectLibraries;
  TwsWrapperManager* WrapperManager;
  TwsTStringsLib* TStringsLib;
  TwsDataSetLib* DataSetLib;
  TwsCollectionLib* CollectionLib;
  // The site's [Databases], which the queries of this instance's pages
  // connect to; each instance holds its own connections. Owned as a
  // component.
  TDatabases* Databases;

  // The [trvs] section as this instance read it at its first request.
  const TtrvsSettings& Settings() const { return Settings_; }

private:
  static TWebScript* CreateEngine(TComponent* Owner);
  void KxMatrixModuleCreate(TObject* Sender);
  void KxMatrixModuleDispatch(TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                              TIdHTTPResponseInfo* ResponseInfo);
  void ReadSettingsOnce(const std::string& ServerRoot);
  void LogMessages(const TIdHTTPRequestInfo& RequestInfo, int32_t Level) const;
  void HideSource(const TIdHTTPRequestInfo& RequestInfo, TIdHTTPResponseInfo& ResponseInfo) const;

  TtrvsSettings Settings_;
  bool SettingsRead_ = false;
  // Set for the length of each dispatch; one request at a time uses an
  // instance, so no lock guards it.
  TtrvCurrentRequest Current_;
};

}  // namespace tarvel
