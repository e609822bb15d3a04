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

// Answers the request, logging Why, on a worker: the error page is read there.
void Fail(const TDeferred& Deferred, const TExtensionRequest& Request, TSite& Site, const std::string& Why,
          int Status = 500) {
  Site.ErrorLog.Write("Extension " + Request.Library + " on " + Request.Document + ": " + Why, kLogError);
  Deferred->Answer(StatusResponse(Status));
}

// The answer once what the request changed in its session is stored.
void Kept(const TDeferred& Deferred, const TExtensionRequest& Request, TSite& Site, TOutgoing& Answer,
          const std::string& SessionId, TPending<TSessions::TKept>& Pending) {
  TSessions::TKept kept;
  try {
    kept = Pending.Take();
  } catch (const ESessionsUnavailable& e) {
    // Nothing has been sent yet, so the client learns that its changes were lost.
    return Fail(Deferred, Request, Site, e.what(), 503);
  }
  if (kept.EvictionStarted)
    Site.ErrorLog.Write("Sessions: MaxSessions=" + std::to_string(Site.Config.MaxSessions) +
                            " reached; the least recently used sessions are dropped",
                        kLogWarning);
  if (kept.SendCookie) Answer.Headers.emplace_back(MHD_HTTP_HEADER_SET_COOKIE, SessionCookie(SessionId));
  Deferred->Answer(std::move(Answer));
}

// On a worker, once the session has come: the library runs, and what it
// changed in the session is stored before the answer goes.
void RunWithSession(MHD_Connection* Connection, TRequestContext& Context,
                    const std::shared_ptr<const TExtensionRequest>& Shared, TSite& Site, const TDeferred& Deferred,
                    TPending<TSessions::TLookup>& Pending) {
  const TExtensionRequest& Request = *Shared;
  TKxExtensionProc proc = Site.Extensions.Find(Request.Library);
  if (!proc) return Fail(Deferred, Request, Site, "library not loaded");
  TIdHTTPRequestInfo info;
  TIdHTTPResponseInfo response;
  TSessions::TLookup session;
  try {
    PresetResponse(Request, response, Site);
    session = Pending.Take();
  } catch (const ESessionsUnavailable& e) {
    return Fail(Deferred, Request, Site, e.what(), 503);
  } catch (const std::exception& e) {
    return Fail(Deferred, Request, Site, e.what());
  }
  info.Session = session.Session.get();
  FillRequest(Connection, Context, Request, Site, info);
  TIdPeerThread peer{Connection};
  TExtensionMessages said;
  Site.Counters.ExtensionEntered(Request.Library);
  std::string error = RunExtension(proc, peer, info, response);
  Site.Counters.ExtensionLeft(Request.Library, !error.empty() || response.ResponseNo == 500);
  if (!error.empty()) return Fail(Deferred, Request, Site, error);
  // The broker answers a failing handler with 500 itself and logs only at
  // debug level, so the core reports it once more where the default
  // LogLevel keeps it; the body the extension chose is still sent.
  if (response.ResponseNo == 500)
    Site.ErrorLog.Write("Extension " + Request.Library + " on " + Request.Document + " answered 500: " +
                            (said.Last().empty() ? "no message logged" : said.Last()),
                        kLogError);
  if (response.ResponseNo < 100 || response.ResponseNo > 599)
    return Fail(Deferred, Request, Site, "invalid status " + std::to_string(response.ResponseNo));
  // A store that has the answer at once calls back here; one that waits
  // for its server, on its own thread, where a failure goes on to a
  // worker for the second try and the error page.
  // (The answer is shared: a function object must be copyable.)
  auto answer = std::make_shared<TOutgoing>(ToOutgoing(response, info.Identity));
  Site.Sessions.KeepThen(session, [&Site, Deferred, Request = Shared, answer,
                                   id = session.Id](TPending<TSessions::TKept> Stored) mutable {
    if (Stored.Ready()) return Kept(Deferred, *Request, Site, *answer, id, Stored);
    Deferred->OnWorker([&Site, Request, answer, id = std::move(id),
                        Stored = std::move(Stored)](const TDeferred& Again) mutable {
      Kept(Again, *Request, Site, *answer, id, Stored);
    });
  });
}

}  // namespace

void CallExtension(MHD_Connection* Connection, TRequestContext& Context,
                   std::shared_ptr<const TExtensionRequest> Request, TSite& Site, const TDeferred& Deferred) {
  // What the store calls back with the session: the library then runs on
  // a worker. (Made where it is needed, so that a request that does not
  // wait for its store builds it on the worker.)
  auto pageOnceLoaded = [Connection, &Context, Request, &Site, Deferred] {
    return std::function<void(TPending<TSessions::TLookup>)>([Connection, &Context, Request, &Site,
                                                              Deferred](TPending<TSessions::TLookup> Pending) {
      Deferred->OnWorker(
          [Connection, &Context, Request, &Site, Pending = std::move(Pending)](const TDeferred& OnWorker) mutable {
            RunWithSession(Connection, Context, Request, Site, OnWorker, Pending);
          });
    });
  };
  // A store whose connection is written or read anyway takes the load
  // from here, the I/O thread, without a system call. Otherwise a worker
  // asks the store, and goes on with the page at once when the store has
  // the session at hand (in memory): this thread, which every request
  // passes, does no more for it than hand it on.
  if (Site.Sessions.QueuesLoads() && Site.Sessions.AcquireQueued(SessionIdFrom(Connection), pageOnceLoaded()))
    return;
  Deferred->OnWorker([Connection, &Site, pageOnceLoaded](const TDeferred&) {
    Site.Sessions.AcquireThen(SessionIdFrom(Connection), pageOnceLoaded());
  });
}

}  // namespace tarvel
