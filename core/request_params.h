// The request's parameters as extensions see them in Params: the query
// string's name=value pairs first, then those of a url-encoded POST body,
// each decoded by the HTTP library, in the order they were sent.
#pragma once

#include <microhttpd.h>

#include <cstddef>

#include "core/request_context.h"
#include "rtl/strings.h"

namespace tarvel {

// Prepares Context to parse the body when it is url-encoded; other bodies
// are received and counted but not parsed.
void StartBody(MHD_Connection* Connection, TRequestContext& Context);
// One piece of the body; false once the body has grown past Limit.
bool TakeBody(TRequestContext& Context, const char* Data, size_t Size, uint64_t Limit);
// Query parameters, then the body's.
void CollectParams(MHD_Connection* Connection, TRequestContext& Context, TStrings& Params);

}  // namespace tarvel
