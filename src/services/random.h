#pragma once
// A uniform pseudo-random generator for choices that need no secrecy (a guest
// login, a book move). Seeded once; tests give their own seed.

#include <cstdint>
#include <random>

class TRandom {
public:
  explicit TRandom(uint64_t seed) : Engine(seed) {}
  // Seeded from the clock at the first call.
  static TRandom &Process();
  // A number from low to high, both included.
  int32_t Range(int32_t low, int32_t high);

private:
  std::mt19937_64 Engine;
};
