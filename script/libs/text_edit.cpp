/*
 * Edits, searches, compares and replaces byte strings held in views, and returns new strings
 * without touching the input. Positions are turned from 1-based to 0-based, with bounds settled
 * before the standard string calls that would throw or wrap around. Plain comparisons go by byte
 * value, while the Ansi functions follow the process locale, and so does replacing without regard
 * to case.
 */
#include "script/libs/text_edit.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "rtl/exception.h"
#include "rtl/text.h"
#include "script/engine/memory_limit.h"

namespace tarvel {

std::string InsertText(std::string_view source, std::string_view target, int32_t index) {
  // An index below 1 is handled before the conversion, which would turn a negative number into a
  // huge one. With "abcd", index 3 inserts after "ab", and index 9 is limited to 4, the end.
  size_t at = index < 1 ? 0 : std::min(size_t(index) - 1, target.size());
  std::string out(target);
  out.insert(at, source);
  return out;
}

std::string DeleteText(std::string_view target, int32_t index, int32_t count) {
  if (index < 1 || size_t(index) > target.size() || count < 1) return std::string(target);
  std::string out(target);
  // erase stops at the end of the text, so a count that is too large removes just the rest:
  // "abcdef" from 5 with count 100 leaves "abcd".
  out.erase(size_t(index) - 1, size_t(count));
  return out;
}

std::string CopyText(std::string_view s, int32_t index, int32_t count) {
  size_t from = index < 1 ? 0 : size_t(index) - 1;
  // substr throws for a start beyond the end, so that case has to return first. An index below 1
  // does not shorten the count: index 0 with count 3 gives "abc" from "abcdef".
  if (from >= s.size() || count < 1) return std::string();
  return std::string(s.substr(from, size_t(count)));
}

int32_t PosText(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  size_t at = s.find(sub);
  return at == std::string_view::npos ? 0 : int32_t(at + 1);
}

std::string ResizeText(std::string_view s, int32_t length) {
  // Both checks come before the allocation, so a refused length costs no memory.
  if (length > kMaxTextLength) throw Exception("Out of memory");
  CheckMemory(uint64_t(std::max(length, 0)));
  std::string out(s.substr(0, size_t(std::max(length, 0))));
  out.resize(size_t(std::max(length, 0)), ' ');
  return out;
}

// The bytes are compared unsigned, so 233 against 122 gives 111; as signed chars the first would
// be negative and sort before it. "ab" against "abcd" gives -2.
int32_t CompareBytes(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return int32_t(uint8_t(a[i])) - int32_t(uint8_t(b[i]));
  return int32_t(a.size()) - int32_t(b.size());
}

int32_t CompareBytesText(std::string_view a, std::string_view b) { return CompareBytes(UpperCase(a), UpperCase(b)); }

namespace {

template <class Op>
std::string MapBytes(std::string_view s, Op op) {
  std::string out(s);
  // toupper and tolower accept only unsigned char values and EOF, hence the cast for bytes above
  // 127.
  for (char& c : out) c = static_cast<char>(op(static_cast<unsigned char>(c)));
  return out;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// strcoll stops at a zero byte, so texts are compared piece by piece
// between zero bytes.
int Collate(std::string_view a, std::string_view b) {
  std::string x(a), y(b);
  size_t i = 0, j = 0;
  // For "a", zero byte, "b" against "a", the first pieces are equal and both offsets become 2.
  // That is past the end of the second text, so the lengths 3 and 1 decide and the answer is 1.
  while (i <= x.size() && j <= y.size()) {
    if (int r = std::strcoll(x.c_str() + i, y.c_str() + j)) return Sign(r);
    i += std::strlen(x.c_str() + i) + 1;
    j += std::strlen(y.c_str() + j) + 1;
  }
  return Sign(int(x.size()) - int(y.size()));
}

}  // namespace

std::string AnsiUpperCase(std::string_view s) { return MapBytes(s, [](int c) { return std::toupper(c); }); }
std::string AnsiLowerCase(std::string_view s) { return MapBytes(s, [](int c) { return std::tolower(c); }); }
int32_t AnsiCompareStr(std::string_view a, std::string_view b) { return Collate(a, b); }
int32_t AnsiCompareText(std::string_view a, std::string_view b) {
  return Collate(AnsiLowerCase(a), AnsiLowerCase(b));
}

namespace {

// One character replaced with regard to case, the way pages escape
// their texts for HTML: the result is sized once.
std::optional<std::string> ReplaceCharacter(std::string_view s, char old, std::string_view replacement, bool all) {
  if (s.empty()) return std::nullopt;  // and its data may be null, which memchr may not be given
  const char* const end = s.data() + s.size();
  auto next = [end, old](const char* from) {
    return static_cast<const char*>(std::memchr(from, old, size_t(end - from)));
  };
  const char* at = next(s.data());
  if (!at) return std::nullopt;
  size_t count = 1;
  if (all)
    for (const char* more = next(at + 1); more; more = next(more + 1)) ++count;
  std::string out;
  // The exact final size: "a&b&c" with a replacement of five characters needs 5 - 2 + 2 * 5 = 13.
  out.reserve(s.size() - count + count * replacement.size());
  const char* from = s.data();
  do {
    out.append(from, size_t(at - from)).append(replacement);
    from = at + 1;
  } while (all && (at = next(from)));
  out.append(from, size_t(end - from));
  return out;
}

std::optional<std::string> Replace(std::string_view s, std::string_view old, std::string_view replacement, bool all,
                                   bool ignoreCase) {
  if (old.empty()) return std::nullopt;
  if (old.size() == 1 && !ignoreCase) return ReplaceCharacter(s, old[0], replacement, all);
  // Without case the search runs on upper-case copies; positions are the same.
  std::string upperHay, upperNeedle;
  std::string_view hay = s, needle = old;
  if (ignoreCase) {
    upperHay = AnsiUpperCase(s);
    upperNeedle = AnsiUpperCase(old);
    hay = upperHay;
    needle = upperNeedle;
  }
  size_t from = 0, at = hay.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  std::string out;
  // Room for the growth of four replacements is only an estimate; append enlarges the string when
  // there are more.
  out.reserve(s.size() + (replacement.size() > old.size() ? 4 * (replacement.size() - old.size()) : 0));
  do {
    // Positions come from the search copy but the text from s, so the parts left standing keep
    // their case. Replacing "x" by "-" in "AxbXc" gives "A-b-c".
    out.append(s.substr(from, at - from)).append(replacement);
    from = at + needle.size();
  } while (all && (at = hay.find(needle, from)) != std::string_view::npos);
  out.append(s.substr(from));
  return out;
}

}  // namespace

std::optional<std::string> ReplaceFirst(std::string_view s, std::string_view old, std::string_view replacement) {
  return Replace(s, old, replacement, false, false);
}

std::optional<std::string> ReplaceText(std::string_view s, std::string_view old, std::string_view replacement,
                                       int32_t mode) {
  // The modes are single choices and not flags to combine, so 3 raises.
  switch (mode) {
    case rfAllIgnoreCase: return Replace(s, old, replacement, true, true);
    case rfReplaceAll: return Replace(s, old, replacement, true, false);
    case rfIgnoreCase: return Replace(s, old, replacement, false, true);
  }
  throw Exception("Invalid arg. (" + std::to_string(mode) + ")");
}

}  // namespace tarvel
