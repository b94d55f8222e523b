// The exact remainder of the modulus, with the divisor's sign: the
// library's fast form against the shift-and-subtract reference over every
// exponent gap from 0 to 2097, subnormals of both operands and equal
// magnitudes, and against the platform's fmod on random pairs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "expect_bits.h"
#include "exact_remainder.h"
#include "mod/mod.h"
#include "mod/shifted_remainder.h"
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
      {"0.3 by 0.1: no snapping in the exact remainder", 0x3FD3333333333333, 0x3FB999999999999A, 0x3FB9999999999998},
      {"-0.3 by 0.1", 0xBFD3333333333333, 0x3FB999999999999A, 0x3C80000000000000},
  };
  for (const auto& r : rows)
    EXPECT_BITS(r.expected, vesk_test::exact_remainder(val(r.x), val(r.y)))
        << r.what << "\n  x " << show(r.x) << "\n  y " << show(r.y);
}

// Pairs for the comparison with the reference.  For every gap g from 0 to
// 2097: pairs with y's exponent anywhere it can be, pairs with y subnormal
// (and x too for small gaps), fractions at their extremes or copied from x (a
// remainder of zero), random signs.  Then every pair of tiny subnormals, and
// the gaps -1 to -3 (|x| below |y|, x's significand above y's or not).
std::vector<Pair> reference_pairs(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<Pair> pairs;
  const uint64_t special[] = {0, 1, kFraction, kFraction - 1, uint64_t{1} << 51, (uint64_t{1} << 51) - 1};
  auto fraction = [&](uint64_t other) {
    switch (rng() % 8) {
      case 0: return special[rng() % 6];
      case 1: return other;                              // same significand
      case 2: return other ^ (uint64_t{1} << (rng() % 52));
      case 3: {  // few bits set
        const uint64_t a = rng(), b = rng();
        return a & (b | (rng() << 20));
      }
      default: return rng();
    }
  };
  const auto add_gap = [&](int g) {
    const int lowest = -1074 - std::min(g, 0), highest = 1023 - std::max(g, 0);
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
  };
  for (int g = 0; g <= 2097; ++g) add_gap(g);
  for (uint64_t x = 1; x <= 300; ++x)
    for (uint64_t y = 1; y <= 300; ++y) pairs.push_back({x | ((x & 1) << 63), y | ((y & 2) << 62)});
  for (int g = -1; g >= -3; --g) add_gap(g);
  return pairs;
}

TEST(ModRemainder, MatchesShiftAndSubtractReference) {
  const uint64_t seed = 20261222;
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  const auto pairs = reference_pairs(seed);
  size_t differ = 0, zeros = 0, subnormal = 0;
  for (const auto& p : pairs) {
    const uint64_t want = bits(vesk_test::reference_mod_remainder(val(p.x), val(p.y)));
    const uint64_t got = bits(vesk_test::exact_remainder(val(p.x), val(p.y)));
    zeros += (want << 1) == 0;
    subnormal += (want & 0x7FF0000000000000) == 0 && (want << 1) != 0;
    if (got != want && ++differ <= 10)
      ADD_FAILURE() << "x " << show(p.x) << "\n  y " << show(p.y) << "\n  reference " << show(want)
                    << "\n  fast      " << show(got);
  }
  std::printf("exact remainder vs reference: %zu pairs compared (%zu zero, %zu subnormal results), %zu differ\n",
              pairs.size(), zeros, subnormal, differ);
  EXPECT_EQ(0u, differ);
}

// fmod's remainder has the sign of x; the exact remainder moves a non-zero one to the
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
    const uint64_t got = bits(vesk_test::exact_remainder(val(p.x), val(p.y)));
    if (got != want && ++differ <= 10)
      ADD_FAILURE() << "x " << show(p.x) << "\n  y " << show(p.y) << "\n  fmod " << show(want)
                    << "\n  vesk " << show(got);
  }
  std::printf("exact remainder vs fmod: %zu pairs compared, %zu differ\n", pairs.size(), differ);
  EXPECT_EQ(0u, differ);
}

// The 128-by-64 division by 64-bit halves (the form of targets without a
// 128-by-64 instruction) against the compiler's 128-bit division: the rows
// where a quotient digit estimate is too large, a divisor already normalised
// or with a zero low half, the largest dividend, and random dividends for the
// modulus's divisors (2^52 <= d < 2^53) and for any divisor.
TEST(WideDivision, HalvesMatch128BitDivision) {
  struct Case {
    const char* what;
    uint64_t hi, lo, d;
  };
  const Case rows[] = {
      {"largest dividend, largest divisor", 0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
      {"normalised divisor with a zero low half", 0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x8000000000000000},
      {"first digit estimate 2^32, corrected", 0x8000000000000000, 0x0000000000000000, 0x8000000000000001},
      {"both digit estimates two too large", 0x7FFFFFFF00000000, 0x00000000FFFFFFFF, 0x8000000000000000 | 0xFFFFFFFF},
      {"reciprocal of the modulus: (2^111 - 1) / 2^52", (uint64_t{1} << 47) - 1, ~uint64_t{0}, uint64_t{1} << 52},
      {"reciprocal for the largest significand", (uint64_t{1} << 47) - 1, ~uint64_t{0}, (uint64_t{1} << 53) - 1},
      {"shifted significand, high word d - 1", (uint64_t{1} << 52) - 1, 0xFFFFFFFFFFFFF000, uint64_t{1} << 52},
      {"dividend below divisor", 0, 5, 7},
      {"divisor one", 0, 0xFFFFFFFFFFFFFFFF, 1},
  };
  const auto check = [](const char* what, uint64_t hi, uint64_t lo, uint64_t d) {
    const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
    uint64_t r = 0, r_native = 0;
    const uint64_t q = vesk::divide_128_by_64_in_halves(hi, lo, d, &r);
    const uint64_t q_native = vesk::divide_128_by_64(hi, lo, d, &r_native);
    const bool same = q == static_cast<uint64_t>(n / d) && r == static_cast<uint64_t>(n % d) && q == q_native &&
                      r == r_native;
    if (!same) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "%s: 0x%016llX_%016llX / 0x%016llX gives q 0x%016llX r 0x%016llX", what,
                    static_cast<unsigned long long>(hi), static_cast<unsigned long long>(lo),
                    static_cast<unsigned long long>(d), static_cast<unsigned long long>(q),
                    static_cast<unsigned long long>(r));
      ADD_FAILURE() << buf;
    }
    return same;
  };
  for (const auto& c : rows) check(c.what, c.hi, c.lo, c.d);

  const uint64_t seed = 20261223;
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 1000000; ++i) {
    // even i: a divisor of the modulus; odd i: any divisor, with as many
    // leading zeros as chance gives
    const uint64_t a = rng(), shift = rng() & 63;
    const uint64_t d = (i & 1) == 0 ? (uint64_t{1} << 52) | (a >> 12) : std::max<uint64_t>(1, a >> shift);
    const uint64_t hi = rng() % d;
    const uint64_t lo = rng();
    if (!check("random", hi, lo, d)) break;
  }
}

}  // namespace
