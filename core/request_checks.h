// The limits a request must keep before anything is done for it. Limits
// the HTTP library enforces by itself (the whole header against the
// connection's memory, connection counts, timeouts) are set on the daemon;
// these are the ones it has no setting for.
#pragma once

#include <microhttpd.h>

#include "core/request_context.h"
#include "core/server_config.h"

namespace tarvel {

// The status that refuses the request, or 0 when it may be served:
// 414 for a request-target longer than MaxURILength, 400 for more than
// MaxHeaders header fields or one longer than MaxHeaderSize, 400 for a body
// whose end two readers could place differently (Content-Length with
// Transfer-Encoding, either repeated, a coding other than chunked), 405 for a
// method other than GET, HEAD and POST, 413 for a declared body larger
// than MaxBodySize.
int CheckRequest(const TServerConfig& Config, MHD_Connection* Connection,
                 const TRequestContext& Context);

}  // namespace tarvel
