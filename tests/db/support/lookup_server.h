// A lookup extension behind the real core engine, serving the lookup
// tests' tables to a real HTTP client on loopback. The extension is mapped
// to the location "/", so the whole request path is the key.
#pragma once

#include <memory>
#include <string>

#include "tests/core/core_server.h"
#include "tests/core/http_client.h"

namespace tarvel::testing {

class LookupServer {
public:
  // ModuleName: "trvODBC" or "trvOracle"; Sections: the configuration
  // sections besides [Server] and [Locations] (e.g. "[ODBC]\n...").
  LookupServer(const std::string& ModuleName, const std::string& Sections);

  THttpReply Get(const std::string& Target) { return Client().Get(Target); }
  THttpReply Post(const std::string& Target, const std::string& Body) {
    return Client().Post(Target, Body);
  }
  std::string ErrorLog() const { return Server.ErrorLog(); }

  TTempFolder Site;
  TCoreServer Server;

private:
  THttpClient& Client();
  std::unique_ptr<THttpClient> FClient;
};

}  // namespace tarvel::testing
