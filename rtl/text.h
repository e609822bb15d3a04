// Byte-string helpers that work on the ASCII letters only, as the plain
// upper-case, lower-case and comparison functions of the system do.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// <0, 0 or >0, comparing without regard to ASCII letter case.
int CompareText(std::string_view a, std::string_view b);
inline bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }
// Removes leading and trailing bytes up to and including the space.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// An identifier: not empty, an ASCII letter or "_" first, then ASCII
// letters, digits and "_".
bool IsValidIdent(std::string_view s);

}  // namespace tarvel
