// Text as a JSON string literal, for the machine-readable status page and
// access log lines.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// Quotes Text; quote, backslash and control bytes are escaped, other bytes
// pass unchanged (the server's text is UTF-8 or plain bytes).
std::string JsonString(std::string_view Text);

}  // namespace tarvel
