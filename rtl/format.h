// The printf-like Format of the runtime:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with the types d u e f g n m p s x and "%%" for a percent sign. Width and
// precision may be "*" to take them from the next (integer) argument; an
// index (0-based) makes the following directives continue from that argument.
//   d, u, x  integers; precision is the minimum number of digits
//   e        d.ddd...E+ddd, precision = significant digits (default 15)
//   f, n, m  fixed / with thousands / currency; precision = decimals
//            (default 2, for m CurrencyDecimals)
//   g        the general number format, precision = significant digits (15)
//   p        a pointer as capital hex digits
//   s        text; precision is the maximum number of characters
// A directive that does not fit its argument raises EConvertError
// "Format '<fmt>' invalid or incompatible with argument"; one that runs out
// of arguments raises "No argument for format '<fmt>'", both with the whole
// format text. Callers that cut a format into pieces (the script library's
// Format) call this once per piece, so the message names the piece.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "rtl/format_settings.h"

namespace tarvel {

struct TFormatArg {
  // Integer is a 32-bit value: "u" and "x" write it as 32-bit unsigned.
  enum class Kind { Integer, Int64, Float, String, Pointer };

  template <std::integral T>
  requires(!std::same_as<T, bool>) TFormatArg(T value)
      : kind(sizeof(T) <= 4 && std::is_signed_v<T> ? Kind::Integer : Kind::Int64),
        i(static_cast<int64_t>(value)) {}
  template <std::floating_point T>
  TFormatArg(T value) : kind(Kind::Float), f(value) {}
  TFormatArg(std::string value) : kind(Kind::String), s(std::move(value)) {}
  TFormatArg(std::string_view value) : kind(Kind::String), s(value) {}
  TFormatArg(const char* value) : kind(Kind::String), s(value ? value : "") {}
  TFormatArg(const void* value) : kind(Kind::Pointer), p(value) {}

  Kind kind;
  int64_t i = 0;
  long double f = 0;
  std::string s;
  const void* p = nullptr;
};

std::string Format(std::string_view fmt, const std::vector<TFormatArg>& args,
                   const TFormatSettings& settings = FormatSettings());

}  // namespace tarvel
