/*
 * Turns the raw path of a request into a decoded Document path, and encodes paths and queries
 * again for use in a header. DecodeDocumentPath splits at "/" before it decodes, so an escaped
 * slash can't pass for a separator, and it refuses the whole path when one segment is bad.
 */
#include "core/document_path.h"

#include <array>

namespace tarvel {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> DecodeSegment(std::string_view Raw) {
  std::string out;
  out.reserve(Raw.size());
  for (size_t i = 0; i < Raw.size(); ++i) {
    if (Raw[i] != '%') {
      out += Raw[i];
      continue;
    }
    // An escape needs two more characters: "%41" passes with 0 + 2 < 3, while "%4" is refused.
    if (i + 2 >= Raw.size()) return std::nullopt;
    int high = HexDigit(Raw[i + 1]), low = HexDigit(Raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Checked after decoding, so "%2e%2e" is caught as well. Decoding happens once: "%252e" becomes
  // the plain text "%2e".
  if (out == ".." || out.find('/') != std::string::npos || out.find('\0') != std::string::npos)
    return std::nullopt;
  return out;
}

using TByteSet = std::array<bool, 256>;

constexpr TByteSet BytesOf(std::string_view Bytes, TByteSet Set = {}) {
  for (char c : Bytes) Set[static_cast<unsigned char>(c)] = true;
  return Set;
}

constexpr std::string_view kUnreserved =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
// "%" and "?" are left out because the path is already decoded: a literal "%" has to become "%25",
// and a bare "?" would start the query. The query set keeps both, as its text is still in raw
// form.
constexpr TByteSet kPathBytes = BytesOf("!$&'()*+,;=:@/", BytesOf(kUnreserved));
constexpr TByteSet kQueryBytes = BytesOf("!$&'()*+,;=:@/?%", BytesOf(kUnreserved));

std::string PercentEncode(std::string_view Text, const TByteSet& Keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : Text) {
    auto byte = static_cast<unsigned char>(c);
    if (Keep[byte]) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace

std::string EncodeDocumentPath(std::string_view Document) { return PercentEncode(Document, kPathBytes); }

std::string EncodeQueryText(std::string_view Query) { return PercentEncode(Query, kQueryBytes); }

std::string_view TargetPath(std::string_view Target) { return Target.substr(0, Target.find('?')); }

std::string_view TargetQuery(std::string_view Target) {
  std::string_view::size_type mark = Target.find('?');
  return mark == std::string_view::npos ? std::string_view() : Target.substr(mark + 1);
}

std::optional<std::string> DecodeDocumentPath(std::string_view Path) {
  if (Path.empty() || Path[0] != '/') return std::nullopt;
  std::string document;
  std::string_view rest = Path.substr(1);
  bool directory = true;
  while (true) {
    std::string_view::size_type slash = rest.find('/');
    std::optional<std::string> segment = DecodeSegment(rest.substr(0, slash));
    if (!segment) return std::nullopt;
    // Holds for the last segment once the loop ends, so "/a/." and "/a/" both give "/a/", while
    // "/a//b" gives "/a/b". For "/" nothing is appended and the final step supplies the slash.
    directory = segment->empty() || *segment == ".";
    if (!directory) document.append("/").append(*segment);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (directory || document.empty()) document += "/";
  return document;
}

}  // namespace tarvel
