#include "extensions/tags/tag_params.h"

#include <algorithm>

#include "rtl/exception.h"

namespace tarvel {

namespace {

bool IsFieldSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A field that starts with a quotation mark: its text runs to the next
// mark, which ends the field; the next field may start right after it.
std::string_view QuotedField(std::string_view Text, size_t& Pos) {
  size_t start = Pos + 1;
  size_t close = Text.find('"', start);
  Pos = close == std::string_view::npos ? Text.size() : close + 1;
  return Text.substr(start, close == std::string_view::npos ? close : close - start);
}

// Any other field runs to the next separator. A quoted stretch inside it
// keeps separators and its marks; its closing mark ends the field and the
// one character after that mark is swallowed as the field's end.
std::string_view PlainField(std::string_view Text, size_t& Pos) {
  size_t start = Pos;
  for (; Pos < Text.size() && !IsFieldSeparator(Text[Pos]); ++Pos) {
    if (Text[Pos] != '"') continue;
    size_t close = Text.find('"', Pos + 1);
    if (close == std::string_view::npos) {
      Pos = Text.size();
      return Text.substr(start);
    }
    Pos = std::min(Text.size(), close + 2);
    return Text.substr(start, close + 1 - start);
  }
  return Text.substr(start, Pos - start);
}

[[noreturn]] void InvalidEscape(std::string_view Digits) {
  throw EConvertError("'$" + std::string(Digits) + "' is not a valid integer value");
}

// Decodes the escape at Field[Pos] (a "%") and moves Pos past it. A "%"
// with fewer than two characters after it fails like any other bad escape.
char DecodeEscape(std::string_view Field, size_t& Pos) {
  std::string_view next = Field.substr(Pos + 1, 2);
  if (!next.empty() && next[0] == '%') {
    Pos += 2;
    return '%';
  }
  if (next.size() < 2 || HexDigit(next[0]) < 0 || HexDigit(next[1]) < 0) InvalidEscape(next);
  Pos += 3;
  return static_cast<char>(HexDigit(next[0]) * 16 + HexDigit(next[1]));
}

}  // namespace

std::string DecodeTagField(std::string_view Field) {
  std::string r;
  r.reserve(Field.size());
  for (size_t i = 0; i < Field.size();) {
    char c = Field[i];
    if (c == '%') {
      r += DecodeEscape(Field, i);
      continue;
    }
    r += c == '+' ? ' ' : c;
    ++i;
  }
  std::erase_if(r, [](char ch) { return ch == '"' || ch == '\''; });
  return r;
}

void SplitTagParams(std::string_view Text, TStrings& Params) {
  size_t pos = 0;
  for (;;) {
    while (pos < Text.size() && IsFieldSeparator(Text[pos])) ++pos;
    if (pos >= Text.size()) return;
    std::string_view field = Text[pos] == '"' ? QuotedField(Text, pos) : PlainField(Text, pos);
    if (!field.empty()) Params.Add(DecodeTagField(field));
  }
}

}  // namespace tarvel
