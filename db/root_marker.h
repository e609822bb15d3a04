// The "$root" marker of the [ODBC] and [Databases] sections, which lets a
// data source name files below the server's folder wherever the server is
// installed.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// Line with every "$root", in any mix of letter case, replaced by
// ServerRoot without its one trailing "/". Replaced text is not searched again.
std::string ReplaceRootMarker(std::string_view Line, std::string_view ServerRoot);

}  // namespace tarvel
