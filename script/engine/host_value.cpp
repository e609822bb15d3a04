/*
 * Turns whatever kind of value a host stored into a script value, through one visitor whose branch
 * is chosen by type at compile time.
 */
#include "script/engine/host_value.h"

#include <type_traits>

namespace tarvel {

namespace {
template <class T>
constexpr bool kWidensToInteger = std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> ||
                                  std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t>;
}  // namespace

TValue NormalizeValue(const THostValue& v) {
  return std::visit(
      [](const auto& x) -> TValue {
        using T = std::decay_t<decltype(x)>;
        if constexpr (kWidensToInteger<T> || std::is_same_v<T, int32_t>) {
          return TValue(int32_t(x));
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
          return TValue(double(x));
        } else if constexpr (std::is_same_v<T, THostCurrency>) {
          // Scaled becomes a double before the division, so the fraction survives: 12345 gives
          // 1.2345.
          return TValue(double(x.Scaled) / 10000.0);
        } else if constexpr (std::is_same_v<T, THostDate>) {
          return TValue(x.Days);
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                             std::is_same_v<T, TValue>) {
          return TValue(x);
        } else {
          // The type decides here, not the size of the number: an int64_t holding 5 becomes empty
          // too, as does std::monostate.
          return TValue();
        }
      },
      v);
}

}  // namespace tarvel
