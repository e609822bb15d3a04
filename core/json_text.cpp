/*
 * Builds a JSON string literal byte by byte in a single pass.
 */
#include "core/json_text.h"

#include <cstdio>

namespace tarvel {

std::string JsonString(std::string_view Text) {
  std::string out = "\"";
  for (char c : Text) {
    // Unsigned, so UTF-8 bytes from 0x80 up are not negative and mistaken for control bytes.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace tarvel
