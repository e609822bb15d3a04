// A lookup extension loaded for real from the build and driven through its
// exports with real request and response records, the way the core engine
// drives it, under a server root of its own.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core_contract/entry_points.h"
#include "framework/core_contract/records.h"
#include "rtl/platform/dynlib.h"
#include "tests/db/support/test_folder.h"

namespace tarvel::testing {

// What the core engine loaded into the body before the call.
inline constexpr std::string_view kLoadedBody = "<p>loaded page</p>";

struct TLookupAnswer {
  int32_t Status = 0;
  std::string StatusText;
  std::string Body;
  int32_t Length = 0;
  std::vector<std::string> Log;  // texts logged during the call
};

class LookupExtension {
public:
  // ModuleName is the library's file name without ".so", e.g. "trvODBC".
  explicit LookupExtension(const std::string& ModuleName);

  // Replaces conf/httpd.conf below the server root.
  void WriteConfig(std::string_view Text) const;
  // The server root, ending with "/".
  std::string ServerRoot() const { return Root.Path() + "/"; }
  // One request for Document with Params ("T=ITEMS", ...).
  TLookupAnswer Get(std::string_view Document, const std::vector<std::string>& Params) const;
  void SetMaxConnections(int32_t Connections) const { FSetMax(Connections); }

  TestFolder Root{"tarvel-root"};

private:
  DynLib FLibrary;
  TKxExtensionProc FProc = nullptr;
  TSetMaxConnections FSetMax = nullptr;
  TIdHTTPServer FServer;
  mutable std::mutex FLogLock;
  mutable std::vector<std::string> FLog;  // guarded by FLogLock
};

}  // namespace tarvel::testing
