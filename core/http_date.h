// Dates as HTTP writes them ("Sun, 06 Nov 1994 08:49:37 GMT"), always in
// English whatever the process locale says.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

std::string HttpDate(std::time_t Time);
// The time of an IMF-fixdate; nothing for any other form (the obsolete
// forms are not worth a guess: a client that sent one gets a full answer).
std::optional<std::time_t> ParseHttpDate(std::string_view Text);

}  // namespace tarvel
