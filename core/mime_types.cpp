/*
 * Finds a content type by file suffix in a hash table that is filled at construction and only read
 * afterwards. Suffixes are lower-cased both when overrides are stored and when a name is looked
 * up, so case does not matter.
 */
#include "core/mime_types.h"

#include "rtl/text.h"

namespace tarvel {

namespace {

// These keys are stored as written, so they must be lower case and start with the dot.
constexpr std::pair<const char*, const char*> kBuiltIn[] = {
    {".html", "text/html"},        {".htm", "text/html"},
    {".tpl", "text/html"},         {".trvs", "application/trvs"},
    {".css", "text/css"},          {".js", "text/javascript"},
    {".mjs", "text/javascript"},   {".json", "application/json"},
    {".txt", "text/plain"},        {".csv", "text/csv"},
    {".xml", "application/xml"},   {".svg", "image/svg+xml"},
    {".png", "image/png"},         {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
    {".webp", "image/webp"},       {".ico", "image/x-icon"},
    {".pdf", "application/pdf"},   {".zip", "application/zip"},
    {".gz", "application/gzip"},   {".wasm", "application/wasm"},
    {".woff", "font/woff"},        {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},          {".mp3", "audio/mpeg"},
    {".mp4", "video/mp4"},         {".webm", "video/webm"},
};

}  // namespace

std::string FileSuffix(std::string_view Path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  std::string_view name = Path.substr(Path.rfind('/') + 1);
  std::string_view::size_type dot = name.rfind('.');
  // "a.tar.gz" gives ".gz", while "notes." counts as having no suffix.
  if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
  return LowerCase(name.substr(dot));
}

TMimeTypes::TMimeTypes(const TNameValuePairs& Overrides) {
  for (auto [suffix, type] : kBuiltIn) FTypes[suffix] = type;
  // Runs after the built-in entries so that an override replaces them.
  for (const auto& [suffix, type] : Overrides) FTypes[LowerCase(suffix)] = type;
}

std::string TMimeTypes::Lookup(std::string_view FileName) const {
  auto it = FTypes.find(FileSuffix(FileName));
  return it == FTypes.end() ? std::string(kDefaultContentType) : it->second;
}

}  // namespace tarvel
