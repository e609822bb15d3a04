// trvODBC: looks one value up through ODBC and returns it as the page.
// The request path is the key; T names the table, D the column returned and
// I the column compared with the key. The connection attributes are the
// lines of [ODBC] in conf/httpd.conf, read whenever the module instance is
// not connected, so a fixed configuration is picked up after a failed
// connect without a restart.
#include "config/site_config.h"
#include "db/lookup_statement.h"
#include "db/odbc_components.h"
#include "db/root_marker.h"
#include "framework/extension_library.h"

namespace tarvel {

class TODBCMainModule : public TKxMatrixModule {
public:
  explicit TODBCMainModule(TComponent* AOwner) : TKxMatrixModule(AOwner, "ODBCMainModule") {
    mSession = Create<TODBCSession>(this);
    DataBase = Create<TODBCDatabase>(this);
    DataBase->Session = mSession;
    Query = Create<TODBCLookupQuery>(this);
    Query->SetDataBase(DataBase);
    OnDispatch = [this](TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                        TIdHTTPResponseInfo* ResponseInfo) {
      KxMatrixModuleDispatch(AThread, RequestInfo, ResponseInfo);
    };
  }
  std::string ClassName() const override { return "TODBCMainModule"; }

  TODBCSession* mSession;  // owned as components
  TODBCDatabase* DataBase;
  TODBCLookupQuery* Query;

private:
  TLookupAllowlist Allowed;  // read with the connection attributes

  void KxMatrixModuleDispatch(TIdPeerThread*, TIdHTTPRequestInfo* RequestInfo,
                              TIdHTTPResponseInfo* ResponseInfo) {
    if (!DataBase->Connected()) LoadConnectionAttributes(RequestInfo->ServerRoot);
    auto perform = [&](const TLookup& Wanted) { Lookup(Wanted, ResponseInfo); };
    bool linkLost = false;
    if (!TryRequestedLookup(RequestInfo->Params, RequestInfo->Document, kODBCNames, perform, &Allowed, &linkLost)) {
      Query->Close();
      // A broken link is dropped, so the next request reads the
      // configuration and connects again.
      if (DataBase->Connected()) odbc::DropIfLost(DataBase->Connection(), linkLost);
      ResponseInfo->SetResponseNo(404);
    }
  }

  // A configuration file that cannot be read is left to the broker (500).
  void LoadConnectionAttributes(const std::string& ServerRoot) {
    ReadSiteSection(ServerRoot, "ODBC", DataBase->Params);
    Allowed = ReadLookupAllowlist(ServerRoot);
    for (int i = 0; i < DataBase->Params.Count(); ++i)
      DataBase->Params.Put(i, ReplaceRootMarker(DataBase->Params.Get(i), ServerRoot));
  }

  // No matching row gives 404 with an empty body.
  void Lookup(const TLookup& Wanted, TIdHTTPResponseInfo* ResponseInfo) {
    Query->SQL = Wanted.Statement;
    Query->Params = {Wanted.Key};
    Query->Open();
    ResponseInfo->SetContentText(Query->FieldText(Wanted.DataColumn));
    if (Query->IsEmpty()) ResponseInfo->SetResponseNo(404);
    Query->Close();
  }
};

}  // namespace tarvel

TARVEL_EXTENSION_LIBRARY(tarvel::TODBCMainModule, tarvel::TBrokerVariant::Standard)
