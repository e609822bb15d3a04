/*
 * Builds a site folder with the engine, one extension, a start page and the shop database, then
 * runs the engine on it with the extension mapped to "/". Site is declared before Server, so the
 * folder exists when WithModules links the libraries into it, and the database is made before the
 * engine runs.
 */
#include "tests/db/support/lookup_server.h"

#include <stdexcept>

#include "tests/db/support/odbc_environment.h"
#include "tests/support/build_paths.h"

namespace tarvel::testing {

namespace {

// The engine finds its extensions beside itself, as when installed.
const TTempFolder& WithModules(const TTempFolder& Site, const std::string& ModuleName) {
  Site.Link("lib/TarvelCore.so", BuiltModule("TarvelCore"));
  Site.Link("lib/" + ModuleName + ".so", BuiltModule(ModuleName));
  return Site;
}

}  // namespace

LookupServer::LookupServer(const std::string& ModuleName, const std::string& Sections)
    : Server(WithModules(Site, ModuleName)) {
  CreateShopDatabase(Site.Path());
  Site.Write("htdocs/index.html", "<p>lookups</p>");
  if (!Server.Run("", "[Locations]\n/=" + ModuleName + "\n" + Sections))
    throw std::runtime_error("the core engine did not start:\n" + Server.ErrorLog());
}

THttpClient& LookupServer::Client() {
  // The port is asked for at the first request, after the constructor has started the engine.
  if (!FClient) FClient = std::make_unique<THttpClient>(Server.Port());
  return *FClient;
}

}  // namespace tarvel::testing
