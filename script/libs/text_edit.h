// The text operations behind the utility library's string functions, with
// the library's 1-based positions and bound rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

// source goes before the character at index; below 1 is the front, beyond
// the end appends.
std::string InsertText(std::string_view source, std::string_view target, int32_t index);
// Nothing happens for an index outside the text or a count below 1.
std::string DeleteText(std::string_view target, int32_t index, int32_t count);
// An index below 1 counts as 1; empty beyond the end or for a count below 1.
std::string CopyText(std::string_view s, int32_t index, int32_t count);
// 1-based, case-sensitive; 0 when absent or sub is empty.
int32_t PosText(std::string_view sub, std::string_view s);
// Cut, or lengthened with blanks; a negative length empties. Lengths above
// kMaxTextLength raise "Out of memory" instead of exhausting the machine.
inline constexpr int32_t kMaxTextLength = 1 << 28;
std::string ResizeText(std::string_view s, int32_t length);

// Byte-wise: the difference of the first differing bytes (unsigned), or of
// the lengths when one text begins with the other.
int32_t CompareBytes(std::string_view a, std::string_view b);
// As CompareBytes after turning "a" to "z" into capitals.
int32_t CompareBytesText(std::string_view a, std::string_view b);

// By the letters and the collation of the process locale (the system's
// regional settings). The comparisons answer -1, 0 or 1.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
int32_t AnsiCompareStr(std::string_view a, std::string_view b);
int32_t AnsiCompareText(std::string_view a, std::string_view b);

// The replace modes of StringReplace.
inline constexpr int32_t rfAllIgnoreCase = 0;
inline constexpr int32_t rfReplaceAll = 1;
inline constexpr int32_t rfIgnoreCase = 2;

// Replaces the first or every occurrence of old in s, with or without
// regard to case (by the locale's letters). Scanning goes on after each
// replacement, so inserted text is never searched again. Gives nothing
// when there is nothing to replace (old does not occur, or is empty): the
// caller keeps the text it has. Raises "Invalid arg. (<mode>)" for an
// unknown mode.
std::optional<std::string> ReplaceText(std::string_view s, std::string_view old, std::string_view replacement,
                                       int32_t mode);
// The three-argument form: the first occurrence, case-sensitive.
std::optional<std::string> ReplaceFirst(std::string_view s, std::string_view old, std::string_view replacement);

}  // namespace tarvel
