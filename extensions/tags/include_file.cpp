#include "extensions/tags/include_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "rtl/exception.h"
#include "rtl/strings.h"

namespace tarvel {

namespace {

// Only regular files: a folder is no file, and a device or pipe could
// block the request or never end.
bool IsExistingFile(const std::string& Name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(Name, ec);
}

std::string ReadWholeFile(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file " + Name);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw EFOpenError("Cannot open file " + Name);
  return text;
}

}  // namespace

std::string IncludeFileText(const std::string& Name) {
  if (!IsExistingFile(Name)) return {};
  std::string text = ReadWholeFile(Name);
  TStringList lines;
  lines.SetText(std::string_view(text).substr(0, text.find('\0')));
  std::string r;
  r.reserve(text.size() + lines.Count());
  for (int i = 0; i < lines.Count(); ++i) r += lines[i] + "\r\n";
  return r;
}

}  // namespace tarvel
