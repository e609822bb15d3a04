#include "core/request_handler.h"

#include <memory>

#include "core/basic_auth.h"
#include "core/document_path.h"
#include "core/error_pages.h"
#include "core/extension_call.h"
#include "core/forwarded_client.h"
#include "core/request_checks.h"
#include "core/request_params.h"
#include "core/static_answer.h"
#include "core/status_page.h"
#include "core/tls_redirect.h"

namespace tarvel {

namespace {

TOutgoing MethodNotAllowed(const char* Allowed) {
  TOutgoing answer = StatusResponse(405);
  answer.Headers.emplace_back(MHD_HTTP_HEADER_ALLOW, Allowed);
  return answer;
}

}  // namespace

MHD_Result TRequestHandler::Begin(MHD_Connection* Connection, TRequestContext& Context, bool Closing) {
  if (Context.Peer.empty()) Context.Peer = RemoteAddress(Connection);
  TForwardedClient client = FindClient(Connection, Context.Peer, FSite.Config.TrustedProxies);
  Context.ClientIP = client.Address;
  Context.ForwardedTls = client.Https;
  Context.Refused = CheckRequest(FSite.Config, Connection, Context);
  if (!Context.Refused && client.Forwarded) {
    Context.ForwardCounted = FLimits.ForwardedRequestStarted(Context.ClientIP);
    if (!Context.ForwardCounted) Context.Refused = 429;
  }
  // A refused request is answered before its body is read, and its
  // connection closed: what follows it on the wire cannot be trusted to be
  // a request of its own.
  if (Context.Refused) {
    TLater never;
    return Finish(Connection, Context, Closing, never);
  }
  StartBody(Connection, Context);
  return MHD_YES;
}

MHD_Result TRequestHandler::Body(MHD_Connection* Connection, TRequestContext& Context, const char* Data,
                                 size_t Size) {
  if (TakeBody(Context, Data, Size, static_cast<uint64_t>(FSite.Config.MaxBodySize))) return MHD_YES;
  // A body without a declared length can only be found too large while it
  // arrives, when the library can no longer answer: the connection goes.
  FSite.ErrorLog.Write("Request body from " + Context.ClientIP + " exceeds MaxBodySize; connection closed",
                       kLogInfo);
  return MHD_NO;
}

MHD_Result TRequestHandler::Finish(MHD_Connection* Connection, TRequestContext& Context, bool Closing,
                                   TLater& Later) {
  if (Context.Answered) return MHD_YES;
  TOutgoing answer = Context.Refused == 405   ? MethodNotAllowed("GET, HEAD, POST")
                     : Context.Refused != 0 ? StatusResponse(Context.Refused)
                                            : Serve(Connection, Context, Later);
  // Error pages are files too: the worker reads them with the answer.
  if (Later) return MHD_YES;
  ApplyErrorPage(answer, FSite);
  return Send(Connection, Context, answer, Closing);
}

MHD_Result TRequestHandler::Send(MHD_Connection* Connection, TRequestContext& Context, TOutgoing& Answer,
                                 bool Closing) {
  return SendResponse(Connection, Context, Answer, FSite, Closing || Context.Refused != 0);
}

TOutgoing TRequestHandler::Busy() {
  TOutgoing answer = StatusResponse(503);
  answer.Headers.emplace_back(MHD_HTTP_HEADER_RETRY_AFTER, std::to_string(FSite.Config.BusyRetryAfter));
  ApplyErrorPage(answer, FSite);
  return answer;
}

void TRequestHandler::Ended(TRequestContext& Context) {
  if (Context.ForwardCounted) FLimits.ForwardedRequestEnded(Context.ClientIP);
  Context.ForwardCounted = false;
}

namespace {

// Work that makes its answer in one go, on a worker.
TRequestHandler::TLater OnWorker(std::function<TOutgoing()> Make) {
  return [Make = std::move(Make)](const TDeferred& Request) {
    Request->OnWorker([Make](const TDeferred& OnWorker) { OnWorker->Answer(Make()); });
  };
}

}  // namespace

TOutgoing TRequestHandler::Serve(MHD_Connection* Connection, TRequestContext& Context, TLater& Later) {
  if (FSite.Config.RedirectHTTP && !ArrivedOverTls(Connection) && !Context.ForwardedTls)
    return HttpsRedirect(Connection, Context, FSite);
  std::optional<std::string> document = DecodeDocumentPath(TargetPath(Context.RawURI));
  if (!document) return StatusResponse(400);
  if (*document == FSite.Config.LoginPath) {
    Later = OnWorker([this, Connection, &Context] { return Login(Connection, Context.ClientIP); });
    return {};
  }
  if (IsStatusRequest(FSite, *document)) {
    Later = OnWorker([this, Connection, &Context] { return StatusPage(Connection, Context, FSite); });
    return {};
  }
  TLocationMatch mount = FSite.Router.ByLocation(*document);
  std::string library = mount.Library;
  TResolvedDocument file = FSite.Root.Resolve(*document, FSite.Config.DirectoryIndex);
  if (library.empty() && file.Kind == TResolvedDocument::DirectoryPath) {
    std::string location = EncodeDocumentPath(*document + "/");
    std::string_view query = TargetQuery(Context.RawURI);
    if (!query.empty()) location.append("?").append(EncodeQueryText(query));
    return Redirect(301, location);
  }
  if (library.empty() && file.Kind == TResolvedDocument::File) library = FSite.Router.BySuffix(file.Path);
  if (library.empty()) {
    if (file.Kind != TResolvedDocument::File) return StatusResponse(404);
    if (Context.Method == "POST") return MethodNotAllowed("GET, HEAD");
    return StaticAnswer(Connection, Context, file, FSite);
  }
  // The file travels with the work, so the function object stays copyable.
  auto request = std::make_shared<const TExtensionRequest>(TExtensionRequest{
      library, mount.Library.empty() ? *document : mount.DocumentBelow(*document), std::move(file)});
  Later = [this, Connection, &Context, request](const TDeferred& Deferred) {
    CallExtension(Connection, Context, request, FSite, Deferred);
  };
  return {};
}

TOutgoing TRequestHandler::Login(MHD_Connection* Connection, const std::string& ClientIP) {
  // Asking here makes a browser send the credentials with every later
  // request to the site, which is what the request filter looks for.
  std::string user = VerifiedUser(Connection, ClientIP, FSite);
  if (user.empty()) {
    TOutgoing challenge = StatusResponse(401);
    challenge.BasicChallenge = true;
    return challenge;
  }
  TOutgoing answer = Redirect(302, "/");
  answer.User = user;
  return answer;
}

}  // namespace tarvel
