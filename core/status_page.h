// The server's status page at [Status] Location: its counters as text, or
// as JSON with "?json", for the addresses of [Status] Allow only (403 for
// any other).
#pragma once

#include <microhttpd.h>

#include <string>

#include "core/request_context.h"
#include "core/response_sender.h"
#include "core/site.h"

namespace tarvel {

bool IsStatusRequest(const TSite& Site, const std::string& Document);
TOutgoing StatusPage(MHD_Connection* Connection, const TRequestContext& Context, TSite& Site);

}  // namespace tarvel
