// RedirectHTTP: a request that arrives without TLS is sent to the same
// path and query on the HTTPS listener with 301.
#pragma once

#include <microhttpd.h>

#include "core/request_context.h"
#include "core/response_sender.h"
#include "core/site.h"

namespace tarvel {

bool ArrivedOverTls(MHD_Connection* Connection);
// The redirect, or 400 when the request names no usable host.
TOutgoing HttpsRedirect(MHD_Connection* Connection, const TRequestContext& Context, const TSite& Site);

}  // namespace tarvel
