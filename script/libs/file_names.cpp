#include "script/libs/file_names.h"

namespace tarvel {

namespace {

constexpr std::string_view kDelimiters = "\\/:";
constexpr std::string_view kSlashes = "\\/";

bool IsSlash(char c) { return c == '\\' || c == '/'; }

// Where the file name proper starts: after the last delimiter.
size_t NameStart(std::string_view name) {
  size_t at = name.find_last_of(kDelimiters);
  return at == std::string_view::npos ? 0 : at + 1;
}

bool ClimbsUp(std::string_view name) {
  for (size_t at = name.find(".."); at != std::string_view::npos; at = name.find("..", at + 1))
    if (at + 2 < name.size() && IsSlash(name[at + 2])) return true;
  return false;
}

}  // namespace

std::string ResolveFileName(std::string_view name, std::string_view includePath) {
  if (ClimbsUp(name)) name = name.substr(NameStart(name));
  return std::string(includePath) + std::string(name);
}

std::string ExtractFileName(std::string_view name) { return std::string(name.substr(NameStart(name))); }

std::string ExtractFilePath(std::string_view name) { return std::string(name.substr(0, NameStart(name))); }

// The final slash stays when a ":" or another slash comes before it, or
// when it is all there is, so "C:\" and "/" keep theirs.
std::string ExtractFileDir(std::string_view name) {
  std::string path = ExtractFilePath(name);
  size_t n = path.size();
  if (n >= 2 && IsSlash(path[n - 1]) && kDelimiters.find(path[n - 2]) == std::string_view::npos) path.pop_back();
  return path;
}

// "X:" for a drive name; for "\\server\share\..." the text up to the slash
// that ends the share name.
std::string ExtractFileDrive(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return std::string(name.substr(0, 2));
  if (name.size() < 2 || !IsSlash(name[0]) || !IsSlash(name[1])) return std::string();
  size_t server = name.find_first_of(kSlashes, 2);
  if (server == std::string_view::npos) return std::string(name);
  size_t share = name.find_first_of(kSlashes, server + 1);
  return std::string(name.substr(0, share));
}

std::string ExtractFileExt(std::string_view name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot < NameStart(name)) return std::string();
  return std::string(name.substr(dot));
}

}  // namespace tarvel
