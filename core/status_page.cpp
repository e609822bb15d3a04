/*
 * Recognises requests for the configured status location and answers them with the site's
 * counters, after checking the client's address.
 */
#include "core/status_page.h"

#include "core/document_path.h"

namespace tarvel {

bool IsStatusRequest(const TSite& Site, const std::string& Document) {
  // An empty location turns the page off, even for an empty Document.
  return !Site.Config.StatusLocation.empty() && Document == Site.Config.StatusLocation;
}

TOutgoing StatusPage(MHD_Connection*, const TRequestContext& Context, TSite& Site) {
  if (!Site.Config.StatusAllow.Allows(Context.ClientIP)) return StatusResponse(403);
  TOutgoing answer;
  // The counters change between requests, so no cache may keep a copy.
  answer.Headers.emplace_back(MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
  std::optional<size_t> sessions = Site.Sessions.Count();
  // The query must be exactly "json"; anything else gets the text form.
  if (TargetQuery(Context.RawURI) == "json") {
    answer.ContentType = "application/json";
    answer.Body = Site.Counters.Json(sessions);
  } else {
    answer.ContentType = "text/plain; charset=utf-8";
    answer.Body = Site.Counters.Text(sessions);
  }
  return answer;
}

}  // namespace tarvel
