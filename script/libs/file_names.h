// File names as the file library takes them from scripts.
//
// Taking names apart follows the library's rules with "\" and ":" as
// delimiters; "/" counts as a delimiter too, since it is the path delimiter
// of this platform.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// A name that contains ".." directly followed by "\" or "/" is reduced to
// its last component (the text after its last "\", "/" or ":"); the
// include path goes in front. So "../../x" becomes includePath + "x".
std::string ResolveFileName(std::string_view name, std::string_view includePath);

std::string ExtractFileName(std::string_view name);
std::string ExtractFilePath(std::string_view name);
std::string ExtractFileDir(std::string_view name);
std::string ExtractFileDrive(std::string_view name);
std::string ExtractFileExt(std::string_view name);

}  // namespace tarvel
