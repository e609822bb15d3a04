/*
 * Rewrites statement text in one pass from left to right. At each position a quoted text or
 * comment is tried first, then a double colon, then a marker; what is left is copied one character
 * at a time. A name used twice gets two entries, one for each marker replaced.
 */
#include "db/sql_params.h"

namespace tarvel {

namespace {

bool NameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9'); }

// The position just past the quoted text or comment starting at i, or i
// when none starts there.
size_t SkipLiteral(std::string_view s, size_t i) {
  const char c = s[i];
  if (c == '\'' || c == '"') {
    size_t j = i + 1;
    while (j < s.size()) {
      if (s[j] == c) {
        if (j + 1 < s.size() && s[j + 1] == c) {  // a doubled quote stands for itself
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    // An unclosed quote takes the rest of the text.
    return s.size();
  }
  if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
    const size_t eol = s.find('\n', i);
    return eol == std::string_view::npos ? s.size() : eol;
  }
  if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
    const size_t end = s.find("*/", i + 2);
    return end == std::string_view::npos ? s.size() : end + 2;
  }
  return i;
}

}  // namespace

TParsedSQL ParseSQLParams(std::string_view SQL) {
  TParsedSQL parsed;
  size_t i = 0;
  while (i < SQL.size()) {
    const size_t skipped = SkipLiteral(SQL, i);
    if (skipped != i) {
      parsed.Text.append(SQL.substr(i, skipped - i));
      i = skipped;
      continue;
    }
    if (SQL[i] == ':' && i + 1 < SQL.size() && SQL[i + 1] == ':') {
      parsed.Text.append("::");
      i += 2;
      continue;
    }
    // A digit cannot start a name, so the colon in 12:30 is copied as it stands.
    if (SQL[i] == ':' && i + 1 < SQL.size() && NameStart(SQL[i + 1])) {
      size_t end = i + 1;
      while (end < SQL.size() && NameChar(SQL[end])) ++end;
      parsed.Names.emplace_back(SQL.substr(i + 1, end - i - 1));
      parsed.Text.push_back('?');
      i = end;
      continue;
    }
    parsed.Text.push_back(SQL[i++]);
  }
  return parsed;
}

}  // namespace tarvel
