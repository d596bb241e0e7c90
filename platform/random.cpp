/*
 * A single SplitMix64 state behind a mutex serves every caller, so calls from any thread draw from
 * one sequence.
 */
#include "platform/random.h"

#include <windows.h>

#include <cstdint>
#include <mutex>

namespace {

std::mutex generatorLock;
std::uint64_t state = 0x853C49E6748FEA9BULL;

// SplitMix64: small, fast and good enough for pivots and waits.
std::uint64_t next() {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

void seedRandom(std::optional<unsigned> seed) {
  std::lock_guard<std::mutex> hold(generatorLock);
  state = seed ? *seed : GetTickCount();
}

int randomBetween(int low, int high) {
  if (low > high) std::swap(low, high);
  // Computed in 64 bits so the whole int range fits: low = INT_MIN and high = INT_MAX give a span
  // of 2^32.
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  std::lock_guard<std::mutex> hold(generatorLock);
  return static_cast<int>(low + static_cast<std::int64_t>(next() % span));
}
