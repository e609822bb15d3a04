// Values as a host hands them to the engine, and their normalization into
// script values.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "script/engine/value.h"

namespace tarvel {

// A currency amount: the value times 10000, as a 64-bit integer.
struct THostCurrency {
  int64_t Scaled = 0;
};

// A date-time value: days since 30 December 1899, the fraction being the
// time of day.
struct THostDate {
  double Days = 0;
};

// Every kind of value a host may store in an engine's data items.
using THostValue = std::variant<std::monostate, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t,
                                int64_t, uint64_t, float, double, THostCurrency, THostDate, bool,
                                std::string, TValue>;

// 8- and 16-bit integers become 32-bit integers; a 32-bit float, a currency
// and a date become 64-bit floats (a date its day number); 32-bit integers,
// 64-bit floats, Booleans, strings and script values stay as they are;
// anything else (wider or unsigned 32- and 64-bit integers) becomes empty.
TValue NormalizeValue(const THostValue& v);

}  // namespace tarvel
