// Which extension library, if any, handles a request: a [Locations] path
// prefix (the longest that matches) wins over an [Extensions] file suffix;
// a request that matches neither is a plain file.
#pragma once

#include <string>
#include <string_view>

#include "core/server_config.h"

namespace tarvel {

// A [Locations] match: the library and the prefix it is mounted at.
struct TLocationMatch {
  std::string Library;  // empty when no prefix matched
  std::string Prefix;
  // The path below the mount point, as the library sees it: "/lookup/abc/"
  // under "/lookup/" is "/abc/", so a library works the same wherever it
  // is mounted.
  std::string DocumentBelow(std::string_view Document) const;
};

class TRequestRouter {
public:
  TRequestRouter(TNameValuePairs Locations, TNameValuePairs Extensions);

  // The longest location prefix of Document and its library.
  TLocationMatch ByLocation(std::string_view Document) const;
  // The library for the file name's suffix; empty if none.
  std::string BySuffix(std::string_view FileName) const;

private:
  TNameValuePairs FLocations;   // longest prefix first
  TNameValuePairs FExtensions;  // lower-case suffix -> library
};

}  // namespace tarvel
