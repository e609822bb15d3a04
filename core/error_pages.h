// [ErrorPages]: a site's own pages for the errors the core answers itself
// (404 for a missing file, 403, 413, ...). Extensions' answers are theirs
// and stay as they are.
#pragma once

#include "core/response_sender.h"
#include "core/site.h"

namespace tarvel {

// Replaces the body and type of Answer, when it is the core's own error
// answer, with the page configured for its status. A page that cannot be
// read leaves the plain answer, and says why in the log.
void ApplyErrorPage(TOutgoing& Answer, const TSite& Site);

}  // namespace tarvel
