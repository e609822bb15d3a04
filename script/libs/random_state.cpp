#include "script/libs/random_state.h"

#include <chrono>
#include <mutex>

namespace tarvel {

namespace RandomState {

namespace {

// A lock rather than an atomic: draws are rare, and the lock makes the
// read-and-replace step obviously indivisible.
std::mutex gLock;
uint32_t gState = 0;

}  // namespace

uint32_t Draw() {
  std::lock_guard<std::mutex> hold(gLock);
  gState = gState * 134775813u + 1u;
  return gState;
}

void Seed(uint32_t seed) {
  std::lock_guard<std::mutex> hold(gLock);
  gState = seed;
}

void SeedFromClock() {
  using namespace std::chrono;
  auto now = system_clock::now().time_since_epoch();
  auto sinceMidnight = duration_cast<milliseconds>(now) % days(1);
  Seed(static_cast<uint32_t>(sinceMidnight.count()));
}

uint32_t Current() {
  std::lock_guard<std::mutex> hold(gLock);
  return gState;
}

double NextFloat() { return Draw() / 4294967296.0; }

uint32_t NextBelow(uint32_t n) { return static_cast<uint32_t>((uint64_t{Draw()} * n) >> 32); }

}  // namespace RandomState

}  // namespace tarvel
