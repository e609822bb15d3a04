// CoreProbe: an extension library for the core engine's tests. It shows
// the test what the engine put into the records and lets the test make it
// misbehave. It is built like the request filter, so that the pool's own
// failures ("Too many active connections") leave KxExtensionProc and reach
// the engine, as they do from TrvNoid.
//
//   .../count   counts this session's requests in the session's Content
//   .../throw   throws something that is not an error of the common type
//   .../fail    raises an error of the common type, which the broker answers
//   a "gate" parameter holds the request until the test opens the gate
//   anything else echoes the records as name=value lines
#include <pthread.h>

#include <fstream>
#include <string>

#include "framework/extension_library.h"
#include "rtl/exception.h"
#include "tests/support/gate.h"

namespace tarvel::testing {

namespace {

bool EndsWith(const std::string& Text, const std::string& Tail) {
  return Text.size() >= Tail.size() && Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0;
}

std::string Echo(const TIdHTTPRequestInfo& Request, const TIdHTTPResponseInfo& Response) {
  TStringList lines;
  lines.Add("Document=" + Request.Document);
  lines.Add("Identity=" + Request.Identity);
  lines.Add("ServerRoot=" + Request.ServerRoot);
  lines.Add("DocumentRoot=" + Request.DocumentRoot);
  lines.Add("Command=" + Request.Command);
  lines.Add("RemoteIP=" + Request.RemoteIP);
  lines.Add("ContentType=" + Response.ContentType);
  lines.Add("ContentLength=" + std::to_string(Response.ContentLength));
  lines.Add("Content=" + Response.ContentText);
  lines.Add("MaxConnections=" + std::to_string(Application->MaxConnections()));
  lines.Add("Params=" + Request.Params.CommaText());
  char thread[16] = "";
  pthread_getname_np(pthread_self(), thread, sizeof thread);
  lines.Add("Thread=" + std::string(thread));
  return lines.Text();
}

}  // namespace

class TCoreProbeModule : public TKxMatrixModule {
public:
  explicit TCoreProbeModule(TComponent* AOwner) : TKxMatrixModule(AOwner, "CoreProbeModule") {
    OnDispatch = [this](TIdPeerThread*, TIdHTTPRequestInfo* Request, TIdHTTPResponseInfo* Response) {
      KxMatrixModuleDispatch(*Request, *Response);
    };
    OnDestroy = [this](TObject*) { KxMatrixModuleDestroy(); };
  }

private:
  void KxMatrixModuleDispatch(TIdHTTPRequestInfo& Request, TIdHTTPResponseInfo& Response) {
    FServerRoot = Request.ServerRoot;
    if (Gate* gate = Gate::From(Request.Params.Values("gate"))) gate->Enter();
    if (EndsWith(Request.Document, "/throw")) throw 42;
    if (EndsWith(Request.Document, "/fail")) throw Exception("probe failed on purpose");
    std::string body;
    if (EndsWith(Request.Document, "/count")) {
      int count = std::stoi("0" + Request.Session->ReadValue("count")) + 1;
      Request.Session->WriteValue("count", std::to_string(count));
      body = std::to_string(count);
    } else {
      body = Echo(Request, Response);
    }
    Response.ContentType = "text/plain";
    Response.SetContentText(body);
  }

  // Leaves a mark in the server root, so a test can see that unloading
  // the library destroyed this instance.
  void KxMatrixModuleDestroy() {
    if (!FServerRoot.empty()) std::ofstream(FServerRoot + "probe-destroyed") << Name() << "\n";
  }

  std::string FServerRoot;
};

}  // namespace tarvel::testing

TARVEL_EXTENSION_LIBRARY(tarvel::testing::TCoreProbeModule, tarvel::TBrokerVariant::RequestFilter)
