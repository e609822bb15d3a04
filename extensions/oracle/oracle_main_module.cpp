// trvOracle: looks one value up in an Oracle database and returns it as
// the page. The request path is the key; T names the table (optionally
// schema.table), D the column returned and I the column compared with the
// key. Database, UserName and Password come from [Oracle] in
// conf/httpd.conf, read whenever the module instance is not connected.
#include "config/site_config.h"
#include "db/lookup_statement.h"
#include "db/oracle_components.h"
#include "framework/extension_library.h"

namespace tarvel {

class TOracleMainModule : public TKxMatrixModule {
public:
  explicit TOracleMainModule(TComponent* AOwner) : TKxMatrixModule(AOwner, "OracleMainModule") {
    DataBase = Create<TOracleSession>(this);
    Query = Create<TOracleQuery>(this);
    Query->Session = DataBase;
    OnDispatch = [this](TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                        TIdHTTPResponseInfo* ResponseInfo) {
      KxMatrixModuleDispatch(AThread, RequestInfo, ResponseInfo);
    };
    OnDestroy = [this](TObject* Sender) { KxMatrixModuleDestroy(Sender); };
  }
  std::string ClassName() const override { return "TOracleMainModule"; }

  TOracleSession* DataBase;  // owned as components
  TOracleQuery* Query;

private:
  TLookupAllowlist Allowed;  // read with the logon

  void KxMatrixModuleDispatch(TIdPeerThread*, TIdHTTPRequestInfo* RequestInfo,
                              TIdHTTPResponseInfo* ResponseInfo) {
    if (!DataBase->Connected() && !Connect(RequestInfo, ResponseInfo)) return;
    auto perform = [&](const TLookup& Wanted) { Lookup(Wanted, ResponseInfo); };
    bool linkLost = false;
    if (!TryRequestedLookup(RequestInfo->Params, RequestInfo->Document, kOracleNames, perform, &Allowed, &linkLost)) {
      Query->Close();
      // A broken link is dropped, so the next request reads the
      // configuration and connects again.
      if (DataBase->Connected()) odbc::DropIfLost(DataBase->Connection(), linkLost);
      ResponseInfo->SetResponseNo(404);
    }
  }

  // Reads the logon from the configuration and connects; false (with 404
  // set) when that fails. A configuration file that cannot be read is left
  // to the broker (500).
  bool Connect(TIdHTTPRequestInfo* RequestInfo, TIdHTTPResponseInfo* ResponseInfo) {
    TStringList logon;
    ReadSiteSection(RequestInfo->ServerRoot, "Oracle", logon);
    DataBase->LogonDatabase = logon.Values("Database");
    DataBase->LogonUsername = logon.Values("UserName");
    DataBase->LogonPassword = logon.Values("Password");
    Allowed = ReadLookupAllowlist(RequestInfo->ServerRoot);
    if (DataBase->LogonDatabase.empty()) {
      ResponseInfo->SetResponseNo(404);
      LogToServer(RequestInfo, "Interbase connect attempt with empty database name", kLogDebug);
      return false;
    }
    try {
      DataBase->LogOn();
      return true;
    } catch (const std::exception&) {
      ResponseInfo->SetResponseNo(404);
      return false;
    }
  }

  // No matching row gives 404 with the body left as the core engine loaded it.
  void Lookup(const TLookup& Wanted, TIdHTTPResponseInfo* ResponseInfo) {
    Query->SQL = Wanted.Statement;
    Query->Variables = {Wanted.Key};
    Query->Execute();
    if (Query->RowsProcessed() > 0)
      ResponseInfo->SetContentText(Query->Field(Wanted.DataColumn));
    else
      ResponseInfo->SetResponseNo(404);
    Query->Close();
  }

  void KxMatrixModuleDestroy(TObject*) {
    try {
      Query->Close();
      DataBase->LogOff();
    } catch (const std::exception&) {
      // The instance is going away; a failed disconnect changes nothing.
    }
  }
};

}  // namespace tarvel

TARVEL_EXTENSION_LIBRARY(tarvel::TOracleMainModule, tarvel::TBrokerVariant::Standard)
