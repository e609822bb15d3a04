// The random generator of the utility library: one 32-bit state for the
// whole process, shared by every script, engine and thread. Each draw
// replaces the state s by s * 134775813 + 1 (mod 2^32) and uses the new
// state, in one indivisible step, so that concurrent scripts never lose or
// repeat a draw (they only see their sequences interleaved).
#pragma once

#include <cstdint>

namespace tarvel {

namespace RandomState {

// Replaces the state and returns the new one.
uint32_t Draw();
void Seed(uint32_t seed);
// Milliseconds since midnight of the current UTC time.
void SeedFromClock();
// The state as it is now (for tests).
uint32_t Current();

// The draws of the script functions.
double NextFloat();                 // 0 <= x < 1
uint32_t NextBelow(uint32_t n);     // 0 <= x < n (0 for n = 0)

}  // namespace RandomState

}  // namespace tarvel
