/*
 * Finds markers in an upper-cased copy and takes the text between them from the original, which
 * keeps its case.
 */
#include "db/root_marker.h"

#include "rtl/text.h"

namespace tarvel {

std::string ReplaceRootMarker(std::string_view Line, std::string_view ServerRoot) {
  static constexpr std::string_view kMarker = "$ROOT";
  if (!ServerRoot.empty() && ServerRoot.back() == '/') ServerRoot.remove_suffix(1);
  // Offsets found in upper index Line, so both must have equal length.
  std::string upper = UpperCase(Line), result;
  size_t from = 0;
  for (size_t at; (at = upper.find(kMarker, from)) != std::string::npos; from = at + kMarker.size())
    result.append(Line.substr(from, at - from)).append(ServerRoot);
  return result.append(Line.substr(from));
}

}  // namespace tarvel
