// Content types by file suffix: a built-in table that the [MIME] section
// extends or overrides.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/server_config.h"

namespace tarvel {

inline constexpr std::string_view kDefaultContentType = "application/octet-stream";

// The lower-case suffix of the last path segment with its dot (".html"),
// or empty text when that segment has none.
std::string FileSuffix(std::string_view Path);

class TMimeTypes {
public:
  explicit TMimeTypes(const TNameValuePairs& Overrides = {});
  // The type for the file's suffix; kDefaultContentType when none is known.
  std::string Lookup(std::string_view FileName) const;

private:
  std::unordered_map<std::string, std::string> FTypes;  // ".suffix" -> type
};

}  // namespace tarvel
