// Pairs of operands for the modulus tests.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace vesk_test {

constexpr uint64_t kSign = 0x8000000000000000;
constexpr uint64_t kFraction = 0x000FFFFFFFFFFFFF;

struct Pair {
  uint64_t x, y;
};

// The pattern of the positive value with unbiased exponent n (that of the
// normalised value, -1074 to 1023) and fraction bits f; below -1022 the
// fraction bits that fall off the end must be zero, so they are dropped.
inline uint64_t make(int n, uint64_t f) {
  if (n >= -1022) return (static_cast<uint64_t>(n + 1023) << 52) | (f & kFraction);
  return ((uint64_t{1} << 52) | (f & kFraction)) >> (-1022 - n);
}

// Random pairs of finite x and finite non-zero y: uniform patterns (mostly
// huge gaps), close exponents, subnormals, near and equal magnitudes, and the
// benchmark domain x in [1, 1e10], y in [0.1, 10].
inline std::vector<Pair> random_pairs(uint64_t seed, size_t count) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> big(1.0, 1e10), small(0.1, 10.0);
  std::vector<Pair> pairs;
  auto finite = [&] {
    uint64_t v;
    do v = rng();
    while ((v & 0x7FF0000000000000) == 0x7FF0000000000000);
    return v;
  };
  while (pairs.size() < count) {
    const uint64_t s = rng() & kSign, t = (rng() << 1) & kSign;
    uint64_t x, y;
    switch (pairs.size() % 10) {
      case 0: case 1: case 2:
        x = finite();
        y = finite();
        break;
      case 3: case 4: {
        const int ny = -1074 + static_cast<int>(rng() % 2098);
        const int nx = std::min(1023, ny + static_cast<int>(rng() % 70));
        x = make(nx, rng()) | s;
        y = make(ny, rng()) | t;
        break;
      }
      case 5:
        x = (rng() & kFraction) | s;
        y = ((rng() & kFraction) >> (rng() % 52)) | t;
        break;
      case 6:
        y = finite() & ~kSign;
        x = (y + (rng() % 5) - 2) | s;  // equal magnitudes and neighbours
        y |= t;
        break;
      default:
        x = std::bit_cast<uint64_t>(big(rng)) | s;
        y = std::bit_cast<uint64_t>(small(rng)) | t;
        break;
    }
    if ((y << 1) == 0 || ((x & ~kSign) >= 0x7FF0000000000000)) continue;
    pairs.push_back({x, y});
  }
  return pairs;
}

}  // namespace vesk_test
