/*
 * Keeps one clock-seeded generator for the whole process and draws integers from inclusive ranges.
 */
#include "services/random.h"

#include <chrono>

TRandom &TRandom::Process() {
  static TRandom random(
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  return random;
}

int32_t TRandom::Range(int32_t low, int32_t high) {
  // An empty or reversed range yields low.
  if (high <= low)
    return low;
  return std::uniform_int_distribution<int32_t>(low, high)(Engine);
}
