// What the engine does with a request once the HTTP library has its
// header: check it against the limits, take its body, then answer it from
// the login path, an extension library or the document root.
#pragma once

#include <microhttpd.h>

#include <cstddef>

#include "core/request_context.h"
#include "core/response_sender.h"
#include "core/site.h"

namespace tarvel {

class TRequestHandler {
public:
  explicit TRequestHandler(TSite& Site) : FSite(Site) {}

  // The header is complete. A request that breaks a limit is answered at
  // once. Closing: the server is stopping.
  MHD_Result Begin(MHD_Connection* Connection, TRequestContext& Context, bool Closing);
  // A piece of the body. A body that grows past the limit (one that did
  // not declare its length) closes the connection.
  MHD_Result Body(MHD_Connection* Connection, TRequestContext& Context, const char* Data, size_t Size);
  // The request is complete: answer it.
  MHD_Result Finish(MHD_Connection* Connection, TRequestContext& Context, bool Closing);
  TSite& Site() { return FSite; }

private:
  TOutgoing Serve(MHD_Connection* Connection, TRequestContext& Context);
  TOutgoing Login(MHD_Connection* Connection);
  TOutgoing StaticFile(const TRequestContext& Context, TResolvedDocument& File);

  TSite& FSite;
};

}  // namespace tarvel
