// Draws from the shared random generator on several threads at once and
// tells whether every state of the sequence was drawn exactly once. Used
// by the ordinary test and by the ThreadSanitizer program, so it needs
// nothing but the generator.
#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "script/libs/random_state.h"

namespace tarvel::testing {

inline uint32_t NextRandomState(uint32_t s) { return s * 134775813u + 1u; }

// Seeds the generator, lets each thread draw `draws` times, and compares
// the states drawn with the first threads * draws states of the sequence.
inline bool DrawsAreExactlyTheSequence(uint32_t seed, int threads, int draws) {
  RandomState::Seed(seed);
  std::vector<std::vector<uint32_t>> drawn(threads);
  std::vector<std::thread> running;
  for (auto& mine : drawn)
    running.emplace_back([&mine, draws] {
      for (int i = 0; i < draws; ++i) mine.push_back(RandomState::Draw());
    });
  for (auto& t : running) t.join();
  std::vector<uint32_t> all, expected;
  for (auto& mine : drawn) all.insert(all.end(), mine.begin(), mine.end());
  for (uint32_t s = seed; expected.size() < all.size();) expected.push_back(s = NextRandomState(s));
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  return all == expected;
}

}  // namespace tarvel::testing
