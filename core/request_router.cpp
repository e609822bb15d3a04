/*
 * Picks the library for a request from two lists: location prefixes, sorted once so the longest
 * comes first, and suffixes in configured order. In both the first hit ends the search, and an
 * empty library name means no match.
 */
#include "core/request_router.h"

#include <algorithm>

#include "core/mime_types.h"

namespace tarvel {

TRequestRouter::TRequestRouter(TNameValuePairs Locations, TNameValuePairs Extensions)
    : FLocations(std::move(Locations)), FExtensions(std::move(Extensions)) {
  // With "/a/" and "/a/b/" configured, "/a/b/c" meets "/a/b/" first. Stable, so of two equal
  // prefixes the one given first wins.
  std::stable_sort(FLocations.begin(), FLocations.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::string TLocationMatch::DocumentBelow(std::string_view Document) const {
  // The min keeps substr from throwing when Document is shorter than Prefix.
  std::string_view below = Document.substr(std::min(Prefix.size(), Document.size()));
  if (!below.empty() && below.front() == '/') return std::string(below);
  return "/" + std::string(below);
}

TLocationMatch TRequestRouter::ByLocation(std::string_view Document) const {
  for (const auto& [prefix, library] : FLocations)
    if (Document.substr(0, prefix.size()) == prefix) return {library, prefix};
  return {};
}

std::string TRequestRouter::BySuffix(std::string_view FileName) const {
  std::string suffix = FileSuffix(FileName);
  if (suffix.empty()) return {};
  for (const auto& [key, library] : FExtensions)
    if (key == suffix) return library;
  return {};
}

}  // namespace tarvel
