// OneWay: a 16-character one-way scrambling of a text.
//
// The text (at most its first 255 characters) is folded into 8 bytes F by
// XOR: character i (1-based) goes into F[(i - 1) mod 8]. Each result byte
// R[k] starts at 0 and takes six steps, step j with f = F[kOneWayTable[k][j]]:
// r mod 3 = 0 gives r XOR f, 1 gives r * f mod 256, 2 gives r + f mod 256.
// The result is R[0] .. R[7], each as two capital hex digits, low half first.
//
// kOneWayTable is fixed once and for all: every installation that must
// recognise results made by another needs the same table. Row k starts at
// index k and steps by 3 (mod 8), so every row reads every part of the fold
// in a different order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvel {

inline constexpr uint8_t kOneWayTable[8][6] = {
    {0, 3, 6, 1, 4, 7}, {1, 4, 7, 2, 5, 0}, {2, 5, 0, 3, 6, 1}, {3, 6, 1, 4, 7, 2},
    {4, 7, 2, 5, 0, 3}, {5, 0, 3, 6, 1, 4}, {6, 1, 4, 7, 2, 5}, {7, 2, 5, 0, 3, 6},
};

std::string OneWay(std::string_view text);

}  // namespace tarvel
