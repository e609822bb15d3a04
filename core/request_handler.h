// What the engine does with a request once the HTTP library has its
// header: find the client behind a trusted proxy, check the request
// against the limits, take its body, then answer it from the document
// root, or from the login path, the status page or an extension library.
// Those three may block (a script, a password hash, a session in Redis),
// so their answers are made by the caller's workers, never on the I/O
// thread.
#pragma once

#include <microhttpd.h>

#include <cstddef>
#include <functional>

#include "core/client_limits.h"
#include "core/deferred_answer.h"
#include "core/error_pages.h"
#include "core/request_context.h"
#include "core/response_sender.h"
#include "core/site.h"

namespace tarvel {

class TRequestHandler {
public:
  // The work Finish hands out, which answers the request in steps
  // (deferred_answer.h). It starts on the I/O thread, where it must not
  // block: it hands on to the workers, or to a store that calls back.
  using TLater = TDeferredAnswer::TStep;

  explicit TRequestHandler(TSite& Site)
      : FSite(Site), FLimits(Site.Config.MaxConnectionsPerIP, Site.Config.TrustedProxies) {}

  // The header is complete. A request that breaks a limit is answered at
  // once. Closing: the server is stopping.
  MHD_Result Begin(MHD_Connection* Connection, TRequestContext& Context, bool Closing);
  // A piece of the body. A body that grows past the limit (one that did
  // not declare its length) closes the connection.
  MHD_Result Body(MHD_Connection* Connection, TRequestContext& Context, const char* Data, size_t Size);
  // The request is complete: answers it, or leaves in Later the work that
  // makes its answer, to be run where blocking is allowed and sent with Send.
  MHD_Result Finish(MHD_Connection* Connection, TRequestContext& Context, bool Closing, TLater& Later);
  MHD_Result Send(MHD_Connection* Connection, TRequestContext& Context, TOutgoing& Answer, bool Closing);
  // The 503 for a request that no worker can take: the queue is full.
  TOutgoing Busy();
  // An answer made by that work gets its error page, if it needs one;
  // on a worker, since the page is read from its file.
  void DressError(TOutgoing& Answer) { ApplyErrorPage(Answer, FSite); }
  // The request is over, answered or not.
  void Ended(TRequestContext& Context);
  TSite& Site() { return FSite; }
  TClientLimits& Limits() { return FLimits; }

private:
  TOutgoing Serve(MHD_Connection* Connection, TRequestContext& Context, TLater& Later);
  TOutgoing Login(MHD_Connection* Connection, const std::string& ClientIP);

  TSite& FSite;
  TClientLimits FLimits;
};

}  // namespace tarvel
