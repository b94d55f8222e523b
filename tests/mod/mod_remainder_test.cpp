// Phase A of the modulus, the exact remainder with the divisor's sign: the
// library's fast form against the shift-and-subtract reference over every
// exponent gap from 0 to 2097, subnormals of both operands and equal
// magnitudes, and against the platform's fmod on random pairs.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "bits.h"
#include "mod/mod.h"
#include "mod_pairs.h"
#include "mod_reference.h"

using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

using vesk_test::kFraction;
using vesk_test::kSign;
using vesk_test::make;
using vesk_test::Pair;

namespace {

using Row = vesk_test::BinaryCase;

TEST(ModRemainder, Table) {
  const Row rows[] = {
      {"smallest normal by largest subnormal", 0x0010000000000000, 0x000FFFFFFFFFFFFF, 0x0000000000000001},
      {"largest finite by -(smallest normal + 1 unit): gap 2045, plus y", 0x7FEFFFFFFFFFFFFF,
       0x8010000000000001, 0x800FFFFFFFFA0001},
      {"largest finite by smallest subnormal: gap 2097", 0x7FEFFFFFFFFFFFFF, 0x0000000000000001,
       0x0000000000000000},
      {"-largest finite by smallest subnormal", 0xFFEFFFFFFFFFFFFF, 0x0000000000000001, 0x0000000000000000},
      {"largest finite by -smallest subnormal", 0x7FEFFFFFFFFFFFFF, 0x8000000000000001, 0x8000000000000000},
      {"0.3 by 0.1: no snapping in phase A", 0x3FD3333333333333, 0x3FB999999999999A, 0x3FB9999999999998},
      {"-0.3 by 0.1", 0xBFD3333333333333, 0x3FB999999999999A, 0x3C80000000000000},
  };
  for (const auto& r : rows)
    EXPECT_BITS(r.expected, vesk::scalar_ModRemainder(val(r.x), val(r.y)))
        << r.what << "\n  x " << show(r.x) << "\n  y " << show(r.y);
}

// Pairs for the comparison with the reference.  For every gap g from 0 to
// 2097: pairs with y's exponent anywhere it can be, pairs with y subnormal
// (and x too for small gaps), fractions at their extremes or copied from x (a
// remainder of zero), random signs.  Then every pair of tiny subnormals.
std::vector<Pair> reference_pairs(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<Pair> pairs;
  const uint64_t special[] = {0, 1, kFraction, kFraction - 1, uint64_t{1} << 51, (uint64_t{1} << 51) - 1};
  auto fraction = [&](uint64_t other) {
    switch (rng() % 8) {
      case 0: return special[rng() % 6];
      case 1: return other;                              // same significand
      case 2: return other ^ (uint64_t{1} << (rng() % 52));
      case 3: return rng() & (rng() | (rng() << 20));    // few bits set
      default: return rng();
    }
  };
  for (int g = 0; g <= 2097; ++g) {
    const int lowest = -1074, highest = 1023 - g;
    for (int i = 0; i < 140; ++i) {
      int ny;
      if (i < 80) ny = lowest + static_cast<int>(rng() % static_cast<uint64_t>(highest - lowest + 1));
      else if (i < 120) ny = lowest + static_cast<int>(rng() % 52);  // y subnormal
      else ny = i < 130 ? lowest : highest;                            // y smallest or x largest
      if (ny > highest) ny = highest;
      const uint64_t fx = rng();
      const uint64_t fy = fraction(fx);
      const uint64_t x = make(ny + g, fx) | (rng() & kSign);
      const uint64_t y = make(ny, fy) | (rng() & kSign);
      pairs.push_back({x, y});
    }
  }
  for (uint64_t x = 1; x <= 300; ++x)
    for (uint64_t y = 1; y <= 300; ++y) pairs.push_back({x | ((x & 1) << 63), y | ((y & 2) << 62)});
  return pairs;
}

TEST(ModRemainder, MatchesShiftAndSubtractReference) {
  const uint64_t seed = 20261222;
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  const auto pairs = reference_pairs(seed);
  size_t differ = 0, zeros = 0, subnormal = 0;
  for (const auto& p : pairs) {
    const uint64_t want = bits(vesk_test::reference_mod_remainder(val(p.x), val(p.y)));
    const uint64_t got = bits(vesk::scalar_ModRemainder(val(p.x), val(p.y)));
    zeros += (want << 1) == 0;
    subnormal += (want & 0x7FF0000000000000) == 0 && (want << 1) != 0;
    if (got != want && ++differ <= 10)
      ADD_FAILURE() << "x " << show(p.x) << "\n  y " << show(p.y) << "\n  reference " << show(want)
                    << "\n  fast      " << show(got);
  }
  std::printf("phase A vs reference: %zu pairs compared (%zu zero, %zu subnormal results), %zu differ\n",
              pairs.size(), zeros, subnormal, differ);
  EXPECT_EQ(0u, differ);
}

// fmod's remainder has the sign of x; phase A moves a non-zero one to the
// sign of y by adding y, and gives every zero the sign of y.
uint64_t from_fmod(uint64_t x, uint64_t y) {
  const double r = std::fmod(val(x), val(y));
  if (r == 0.0) return y & kSign;
  if (((x ^ y) & kSign) != 0) return bits(r + val(y));
  return bits(r);
}

TEST(ModRemainder, MatchesPlatformFmod) {
  const uint64_t seed = 19450;
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  const auto pairs = vesk_test::random_pairs(seed, 1000000);
  size_t differ = 0;
  for (const auto& p : pairs) {
    const uint64_t want = from_fmod(p.x, p.y);
    const uint64_t got = bits(vesk::scalar_ModRemainder(val(p.x), val(p.y)));
    if (got != want && ++differ <= 10)
      ADD_FAILURE() << "x " << show(p.x) << "\n  y " << show(p.y) << "\n  fmod " << show(want)
                    << "\n  vesk " << show(got);
  }
  std::printf("phase A vs fmod: %zu pairs compared, %zu differ\n", pairs.size(), differ);
  EXPECT_EQ(0u, differ);
}

}  // namespace
