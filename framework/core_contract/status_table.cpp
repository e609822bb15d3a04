// The one place where a status code gets its text.
#include <utility>

#include "framework/core_contract/records.h"

namespace tarvel {

// The result views a string literal, so it stays valid without a copy. SetResponseNo takes its
// text from here: 404 gives "Not Found", while 418, which has no row, gives the fallback, so a
// handler may set a code that is not listed.
std::string_view StatusText(int32_t Code) {
  // The scan below does not need sorted rows, but a code entered twice would only ever yield its
  // first text.
  static constexpr std::pair<int32_t, std::string_view> kTable[] = {
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non-authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {301, "Moved Permanently"},
      {302, "Moved Temporarily"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method not allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Request Entity To Long"},
      {414, "Request-URI Too Long. 256 Chars max"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {429, "Too Many Requests"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway timeout"},
      {505, "HTTP version not supported"},
  };
  for (const auto& [code, text] : kTable)
    if (code == Code) return text;
  return "Unknown Response Code";
}

}  // namespace tarvel
