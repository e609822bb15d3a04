/*
 * Swaps body and type for a configured page but leaves the status alone, so a 404 stays a 404.
 */
#include "core/error_pages.h"

namespace tarvel {

void ApplyErrorPage(TOutgoing& Answer, const TSite& Site) {
  if (!Answer.CoreError) return;
  auto page = Site.Config.ErrorPages.find(Answer.Status);
  // A status without a configured page keeps its plain answer, unlogged.
  if (page == Site.Config.ErrorPages.end()) return;
  try {
    TResolvedDocument file = Site.Root.Resolve(page->second, Site.Config.DirectoryIndex);
    if (file.Kind != TResolvedDocument::File) {
      Site.ErrorLog.Write("Error page " + page->second + " for " + std::to_string(Answer.Status) + " not found",
                          kLogWarning);
      return;
    }
    // Read first: if this throws, body and type are both untouched.
    Answer.Body = file.Opened.ReadAll();
    Answer.ContentType = Site.Mime.Lookup(file.Path);
  } catch (const std::exception& e) {
    Site.ErrorLog.Write("Error page " + page->second + ": " + e.what(), kLogWarning);
  }
}

}  // namespace tarvel
