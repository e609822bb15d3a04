#include "core/extension_call.h"

#include <cstdint>
#include <exception>
#include <limits>

#include "core/basic_auth.h"
#include "core/document_path.h"
#include "core/extension_messages.h"
#include "core/request_params.h"
#include "core/session_store.h"
#include "rtl/exception.h"

namespace tarvel {

namespace {

// The requested file's bytes and type, as the extension finds them when
// it is called. A location without a file gets an empty body.
void PresetResponse(const TExtensionRequest& Request, TIdHTTPResponseInfo& Response, TSite& Site) {
  Response.SetResponseNo(200);
  Response.ContentType = "text/html";
  const TStaticFile& file = Request.File.Opened;
  if (Request.File.Kind != TResolvedDocument::File) return;
  if (file.Size() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    throw Exception("File " + Request.File.Path + " is too large for an extension");
  Response.ContentType = Site.Mime.Lookup(Request.File.Path);
  std::shared_ptr<const TKeptFile> kept = Site.DocumentTexts.Find(Request.File.Path, file, nullptr);
  Response.SetContentText(kept ? *kept->Data : file.ReadAll());
}

void FillRequest(MHD_Connection* Connection, TRequestContext& Context, const TExtensionRequest& Request,
                 TSite& Site, TIdHTTPRequestInfo& Info) {
  Info.Document = Request.Document;
  Info.Server = &Site.Server;
  CollectParams(Connection, Context, Info.Params);
  Info.Identity = VerifiedUser(Connection, Context.ClientIP, Site);
  Info.DocumentRoot = Site.Root.Folder();
  Info.ServerRoot = Site.Config.ServerRoot;
  Info.Command = Context.Method;
  Info.RemoteIP = Context.ClientIP;
  Info.UnparsedParams = std::string(TargetQuery(Context.RawURI));
}

// Runs the library; the text of anything it throws, or empty text.
std::string RunExtension(TKxExtensionProc Proc, TIdPeerThread& Peer, TIdHTTPRequestInfo& Request,
                         TIdHTTPResponseInfo& Response) {
  try {
    Proc(&Peer, &Request, &Response);
    return {};
  } catch (const std::exception& e) {
    return *e.what() ? e.what() : "unnamed error";
  } catch (...) {
    return "an error of unknown type";
  }
}

std::string SessionIdFrom(MHD_Connection* Connection) {
  const char* id = MHD_lookup_connection_value(Connection, MHD_COOKIE_KIND, kSessionCookie.data());
  return id ? id : "";
}

TOutgoing ToOutgoing(TIdHTTPResponseInfo& Response, const std::string& User) {
  TOutgoing answer;
  answer.Status = Response.ResponseNo;
  answer.ContentType = std::move(Response.ContentType);
  answer.Body = std::move(Response.ContentText);
  answer.User = User;
  return answer;
}

}  // namespace

TOutgoing CallExtension(MHD_Connection* Connection, TRequestContext& Context,
                        const TExtensionRequest& Request, TSite& Site) {
  auto fail = [&](const std::string& Why, int Status = 500) {
    Site.ErrorLog.Write("Extension " + Request.Library + " on " + Request.Document + ": " + Why, kLogError);
    return StatusResponse(Status);
  };
  TKxExtensionProc proc = Site.Extensions.Find(Request.Library);
  if (!proc) return fail("library not loaded");
  TIdHTTPRequestInfo info;
  TIdHTTPResponseInfo response;
  TSessions::TLookup session;
  try {
    PresetResponse(Request, response, Site);
    session = Site.Sessions.Acquire(SessionIdFrom(Connection));
  } catch (const ESessionsUnavailable& e) {
    return fail(e.what(), 503);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  info.Session = session.Session.get();
  FillRequest(Connection, Context, Request, Site, info);
  TIdPeerThread peer{Connection};
  TExtensionMessages said;
  Site.Counters.ExtensionEntered(Request.Library);
  std::string error = RunExtension(proc, peer, info, response);
  Site.Counters.ExtensionLeft(Request.Library, !error.empty() || response.ResponseNo == 500);
  if (!error.empty()) return fail(error);
  // The broker answers a failing handler with 500 itself and logs only at
  // debug level, so the core reports it once more where the default
  // LogLevel keeps it; the body the extension chose is still sent.
  if (response.ResponseNo == 500)
    Site.ErrorLog.Write("Extension " + Request.Library + " on " + Request.Document + " answered 500: " +
                            (said.Last().empty() ? "no message logged" : said.Last()),
                        kLogError);
  if (response.ResponseNo < 100 || response.ResponseNo > 599)
    return fail("invalid status " + std::to_string(response.ResponseNo));
  TOutgoing answer = ToOutgoing(response, info.Identity);
  TSessions::TKept kept;
  try {
    kept = Site.Sessions.Keep(session);
  } catch (const ESessionsUnavailable& e) {
    // Nothing has been sent yet, so the client learns that its changes were lost.
    return fail(e.what(), 503);
  }
  if (kept.EvictionStarted)
    Site.ErrorLog.Write("Sessions: MaxSessions=" + std::to_string(Site.Config.MaxSessions) +
                            " reached; the least recently used sessions are dropped",
                        kLogWarning);
  if (kept.SendCookie) answer.Headers.emplace_back(MHD_HTTP_HEADER_SET_COOKIE, SessionCookie(session.Id));
  return answer;
}

}  // namespace tarvel
