/*
 * Turns a text into 16 hex digits by folding it and mixing each output byte from the fold.
 */
#include "script/libs/one_way.h"

#include <array>

namespace tarvel {

namespace {

constexpr size_t kMaxOneWayText = 255;

// From r = 0, f = 5 gives 5 by XOR; 5 mod 3 is 2, so f = 7 then gives 12.
uint8_t Step(uint8_t r, uint8_t f) {
  switch (r % 3) {
    case 0: return r ^ f;
    case 1: return uint8_t(r * f);
    default: return uint8_t(r + f);
  }
}

}  // namespace

std::string OneWay(std::string_view text) {
  text = text.substr(0, kMaxOneWayText);
  std::array<uint8_t, 8> fold{};
  for (size_t i = 0; i < text.size(); ++i) fold[i % 8] ^= uint8_t(text[i]);
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (int k = 0; k < 8; ++k) {
    uint8_t r = 0;
    for (uint8_t t : kOneWayTable[k]) r = Step(r, fold[t]);
    out += hex[r & 15];
    out += hex[r >> 4];
  }
  return out;
}

}  // namespace tarvel
