#include "script/engine/token_conversions.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace tarvel {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The "C" locale, so that "." is the decimal separator whatever the
// process locale says. Made once, never freed: it lives as long as the
// process.
locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return loc;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool ParseHexConstant(std::string_view digits, int32_t& value) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t v = 0;
  for (char c : digits) {
    int d = HexValue(c);
    if (d < 0) return false;
    v = v << 4 | uint32_t(d);
  }
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseIntegerConstant(std::string_view digits, int32_t& value) {
  if (digits.empty()) return false;
  int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > INT32_MAX) return false;
  }
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseFloatConstant(std::string_view text, double& value) {
  std::string s(text);
  char* end = nullptr;
  errno = 0;
  double v = strtod_l(s.c_str(), &end, CLocale());
  if (s.empty() || end != s.c_str() + s.size()) return false;
  // ERANGE also reports an underflow; a tiny constant rounds to zero or a
  // denormal, which the float does hold, so only an overflow fails.
  if (errno == ERANGE && std::isinf(v)) return false;
  value = v;
  return true;
}

std::string_view TrimHtmlText(std::string_view s) {
  if (s.starts_with("%>")) {
    s.remove_prefix(2);
    if (EndsWith(s, "<%")) s.remove_suffix(2);
  } else if (s.starts_with("/-->")) {
    s.remove_prefix(4);
    if (EndsWith(s, "<!--")) s.remove_suffix(4);
  } else if (EndsWith(s, "<%")) {
    s.remove_suffix(2);
  } else if (EndsWith(s, "<!--")) {
    s.remove_suffix(4);
  }
  if (!s.empty() && s.back() == '\0') s.remove_suffix(1);
  return s;
}

}  // namespace tarvel
