/*
 * Loads a built module and calls its exported entry point directly, with a request and response
 * made in memory, so no network is involved. Messages the module logs arrive through the server's
 * OnLog and are returned with the answer.
 */
#include "tests/db/support/lookup_extension.h"

#include "tests/support/build_paths.h"

namespace tarvel::testing {

LookupExtension::LookupExtension(const std::string& ModuleName)
    : FLibrary(BuiltModule(ModuleName)),
      FProc(FLibrary.Function<TKxExtensionProc>("KxExtensionProc")),
      FSetMax(FLibrary.Function<TSetMaxConnections>("SetMaxConnections")) {
  // The callback keeps this, so the object must stay at its address while the module can log.
  FServer.OnLog = [this](const std::string& Text, int32_t) {
    std::lock_guard<std::mutex> hold(FLogLock);
    FLog.push_back(Text);
  };
}

void LookupExtension::WriteConfig(std::string_view Text) const { Root.Write("conf/httpd.conf", Text); }

TLookupAnswer LookupExtension::Get(std::string_view Document,
                                   const std::vector<std::string>& Params) const {
  TIdHTTPRequestInfo request;
  request.Document = Document;
  request.Server = const_cast<TIdHTTPServer*>(&FServer);
  for (const std::string& line : Params) request.Params.Add(line);
  request.ServerRoot = ServerRoot();
  request.DocumentRoot = ServerRoot() + "htdocs";
  TIdHTTPResponseInfo response;
  response.ContentType = "text/html";
  // A module that leaves the response body alone returns this text, which is how the checks
  // recognise an untouched body.
  response.SetContentText(std::string(kLoadedBody));
  {
    // The lock is released before the module runs, because OnLog takes the same mutex and would
    // deadlock on this thread.
    std::lock_guard<std::mutex> hold(FLogLock);
    FLog.clear();
  }
  FProc(nullptr, &request, &response);
  std::lock_guard<std::mutex> hold(FLogLock);
  return {response.ResponseNo, response.ResponseText, response.ContentText, response.ContentLength,
          FLog};
}

}  // namespace tarvel::testing
