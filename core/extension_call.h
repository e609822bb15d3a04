// Serving a request through an extension library: the request and
// response records are filled as the extensions expect them, the
// library's KxExtensionProc runs on a worker thread, and whatever it
// leaves in the response record is what the client gets. Anything
// thrown out of the library becomes a 500 and an error log entry; the
// server goes on.
#pragma once

#include <microhttpd.h>

#include <memory>
#include <string>

#include "core/deferred_answer.h"
#include "core/document_root.h"
#include "core/request_context.h"
#include "core/response_sender.h"
#include "core/site.h"

namespace tarvel {

struct TExtensionRequest {
  std::string Library;
  std::string Document;    // the decoded request path
  TResolvedDocument File;  // Missing for a location without a file
};

// On the I/O thread, without blocking: answers the request through
// Deferred, once the library has run on a worker with the client's
// session and what it changed there is stored.
void CallExtension(MHD_Connection* Connection, TRequestContext& Context,
                   std::shared_ptr<const TExtensionRequest> Request, TSite& Site, const TDeferred& Deferred);

}  // namespace tarvel
