#include "core/request_handler.h"

#include "core/basic_auth.h"
#include "core/document_path.h"
#include "core/error_pages.h"
#include "core/extension_call.h"
#include "core/request_checks.h"
#include "core/request_params.h"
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
  Context.Refused = CheckRequest(FSite.Config, Connection, Context);
  // A refused request is answered before its body is read, and its
  // connection closed: what follows it on the wire cannot be trusted to be
  // a request of its own.
  if (Context.Refused) return Finish(Connection, Context, Closing);
  StartBody(Connection, Context);
  return MHD_YES;
}

MHD_Result TRequestHandler::Body(MHD_Connection* Connection, TRequestContext& Context, const char* Data,
                                 size_t Size) {
  if (TakeBody(Context, Data, Size, static_cast<uint64_t>(FSite.Config.MaxBodySize))) return MHD_YES;
  // A body without a declared length can only be found too large while it
  // arrives, when the library can no longer answer: the connection goes.
  FSite.ErrorLog.Write("Request body from " + RemoteAddress(Connection) + " exceeds MaxBodySize; connection closed",
                       kLogInfo);
  return MHD_NO;
}

MHD_Result TRequestHandler::Finish(MHD_Connection* Connection, TRequestContext& Context, bool Closing) {
  if (Context.Answered) return MHD_YES;
  TOutgoing answer = Context.Refused == 405   ? MethodNotAllowed("GET, HEAD, POST")
                     : Context.Refused != 0 ? StatusResponse(Context.Refused)
                                            : Serve(Connection, Context);
  ApplyErrorPage(answer, FSite);
  return SendResponse(Connection, Context, answer, FSite, Closing || Context.Refused != 0);
}

TOutgoing TRequestHandler::Serve(MHD_Connection* Connection, TRequestContext& Context) {
  if (FSite.Config.RedirectHTTP && !ArrivedOverTls(Connection)) return HttpsRedirect(Connection, Context, FSite);
  std::optional<std::string> document = DecodeDocumentPath(TargetPath(Context.RawURI));
  if (!document) return StatusResponse(400);
  if (*document == FSite.Config.LoginPath) return Login(Connection);
  if (IsStatusRequest(FSite, *document)) return StatusPage(Connection, Context, FSite);
  TLocationMatch mount = FSite.Router.ByLocation(*document);
  std::string library = mount.Library;
  TResolvedDocument file = FSite.Root.Resolve(*document, FSite.Config.DirectoryIndex);
  if (library.empty() && file.Kind == TResolvedDocument::DirectoryPath) {
    std::string location = EncodeDocumentPath(*document + "/");
    std::string_view query = TargetQuery(Context.RawURI);
    if (!query.empty()) location.append("?").append(EncodeQueryText(query));
    return Redirect(301, location);
  }
  if (!library.empty())
    return CallExtension(Connection, Context, {library, mount.DocumentBelow(*document), std::move(file)}, FSite);
  if (file.Kind == TResolvedDocument::File) library = FSite.Router.BySuffix(file.Path);
  if (library.empty()) return StaticFile(Context, file);
  return CallExtension(Connection, Context, {library, *document, std::move(file)}, FSite);
}

TOutgoing TRequestHandler::Login(MHD_Connection* Connection) {
  // Asking here makes a browser send the credentials with every later
  // request to the site, which is what the request filter looks for.
  std::string user = VerifiedUser(Connection, FSite);
  if (user.empty()) {
    TOutgoing challenge = StatusResponse(401);
    challenge.BasicChallenge = true;
    return challenge;
  }
  TOutgoing answer = Redirect(302, "/");
  answer.User = user;
  return answer;
}

TOutgoing TRequestHandler::StaticFile(const TRequestContext& Context, TResolvedDocument& File) {
  if (File.Kind != TResolvedDocument::File) return StatusResponse(404);
  if (Context.Method == "POST") return MethodNotAllowed("GET, HEAD");
  TOutgoing answer;
  answer.ContentType = FSite.Mime.Lookup(File.Path);
  answer.FileSize = File.Opened.Size();
  answer.FileFd = File.Opened.Release();
  return answer;
}

}  // namespace tarvel
