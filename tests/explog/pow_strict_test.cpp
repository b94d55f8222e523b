// power against Java's StrictMath over every kind of pair that reaches the
// core, and over the special pairs whose results both libraries decide alike.
//
// Left out of the bit comparison, because the library decides them by rules of
// its own (tested from pow_test.cpp): the exponents 2, 1, +-0 and -1 and 0.5
// with the sign bit of x clear, every pair with a NaN, and (+-1)^(+-inf).
// Negative bases to non-integer exponents give the default NaN here and a NaN
// of the JVM's choosing there: both must be NaNs, ours the default one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "bits.h"
#include "oracle.h"
#include "strict_compare.h"
#include "vesk.h"

using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

namespace {

struct Pairs {
  std::vector<uint64_t> x, y;
  void add(uint64_t a, uint64_t b) {
    x.push_back(a);
    y.push_back(b);
  }
  void add(double a, double b) { add(bits(a), bits(b)); }
};

constexpr uint64_t kSign = 0x8000000000000000;

bool is_nan(double v) { return v != v; }
bool is_integer(double v) { return std::isfinite(v) && std::floor(v) == v; }

// Why a pair is left out of the bit comparison, or kCompared.
enum Reason { kCompared, kFastPath, kNanArgument, kOneToInfinity, kNegativeToNonInteger, kReasons };
const char* const kReasonNames[] = {"compared", "fast-path exponent (2, 1, +-0, -1, 0.5 with x >= +0)",
                                    "NaN argument", "(+-1)^(+-inf)", "negative base, non-integer exponent"};

Reason reason(double x, double y) {
  if (y == 2.0 || y == 1.0 || y == 0.0 || y == -1.0) return kFastPath;
  if (y == 0.5 && !std::signbit(x)) return kFastPath;
  if (is_nan(x) || is_nan(y)) return kNanArgument;
  if (std::fabs(x) == 1.0 && std::isinf(y)) return kOneToInfinity;
  if (std::signbit(x) && std::isfinite(x) && x != 0.0 && std::isfinite(y) && !is_integer(y))
    return kNegativeToNonInteger;
  return kCompared;
}

// Whether the pair is computed by the core rather than settled by a rule.
bool reaches_core(double x, double y) {
  if (reason(x, y) != kCompared || !std::isfinite(x) || !std::isfinite(y) || x == 0.0 ||
      std::fabs(x) == 1.0)
    return false;
  const double ay = std::fabs(y), ax = std::fabs(x);
  if (ay < 2147485696.0) return true;                   // below the huge-exponent threshold
  return ay < 0x1.00001p64 && ax >= 0x1.fffffp-1 && ax < 0x1.00001p0;  // the near-1 series
}

// A positive finite double of any binade, subnormals included.
uint64_t any_magnitude(std::mt19937_64& rng) {
  const uint64_t e = rng() % 2047;
  return (e << 52) | (rng() & 0x000FFFFFFFFFFFFF);
}

// 1 + d or 1 - d with d from 2^-1 down to below 2^-60.
double near_one(std::mt19937_64& rng) {
  const int scale = -1 - int(rng() % 60);  // drawn before the fraction
  const double d = std::ldexp(1.0 + std::ldexp(static_cast<double>(rng() >> 11), -53), scale);
  return (rng() & 1) ? 1.0 + d : 1.0 - d;
}

// The nearest integer, made odd or even at random (|v| below 2^53).
double integer_near(double v, std::mt19937_64& rng) {
  double n = std::nearbyint(v);
  if (std::fabs(n) < 0x1p53 && (rng() & 1)) n += (n >= 0 ? 1.0 : -1.0);
  return n;
}

Pairs pow_inputs(uint64_t seed) {
  std::mt19937_64 rng(seed);
  Pairs p;
  std::uniform_real_distribution<double> small(-16.0, 16.0), range(-1100.0, 1100.0),
      subnormal(-1080.0, -1018.0), overflow(1020.0, 1030.0), huge_exp(31.0, 66.0);

  // Positive bases of every magnitude, subnormals included: exponents near
  // zero, and exponents that put y log2 x anywhere in and beyond the range,
  // densely at the subnormal and overflow ends.
  for (int i = 0; i < 500000; ++i) {
    const double y = small(rng);  // drawn before x
    p.add(any_magnitude(rng), bits(y));
  }
  const std::pair<int, std::uniform_real_distribution<double>*> spans[] = {
      {600000, &range}, {200000, &subnormal}, {100000, &overflow}};
  for (auto [n, dist] : spans)
    for (int i = 0; i < n; ++i) {
      const double x = val(any_magnitude(rng));
      if (x == 0.0 || x == 1.0) continue;
      p.add(x, (*dist)(rng) / std::log2(x));
    }
  // Bases near 1, with y up to and beyond 2^31.
  for (int i = 0; i < 200000; ++i) {
    const double x = near_one(rng);
    if (x == 1.0) continue;
    p.add(x, range(rng) / std::log2(x));
  }
  // Negative bases with odd and even integer exponents.
  for (int i = 0; i < 400000; ++i) {
    const double x = val(any_magnitude(rng) | kSign);
    if (x == 0.0 || x == -1.0) continue;
    const double y = integer_near(range(rng) / std::log2(-x), rng);
    if (std::fabs(y) >= 3.0 && std::fabs(y) < 0x1p31) p.add(x, y);
  }
  // Negative bases near 1, so that integer exponents of every size up to 2^60
  // give finite results and the units bit of y lies in either word.
  for (int i = 0; i < 200000; ++i) {
    const double x = -near_one(rng);
    if (x == -1.0) continue;
    const double y = integer_near(range(rng) / std::log2(-x), rng);
    if (std::fabs(y) >= 3.0) p.add(x, y);
  }
  for (int i = 0; i < 100000; ++i) {
    const double y = static_cast<double>(static_cast<int>(rng() % 81) - 40);
    p.add(val(any_magnitude(rng) | kSign), y);
  }
  // Exponents beyond 2^31: bases within 2^-20 of 1 (the near-1 series), with
  // finite and with overflowing or underflowing results, negative ones with
  // integer exponents; and bases of any magnitude.
  for (int i = 0; i < 300000; ++i) {
    const int scale = -21 - int(rng() % 32);  // drawn before the fraction
    const double d = std::ldexp(1.0 + std::ldexp(static_cast<double>(rng() >> 11), -53), scale);
    double x = (rng() & 1) ? 1.0 + d : 1.0 - d;
    double y;
    if (i % 3 == 0) {
      const int e = int(huge_exp(rng));  // drawn before the fraction
      y = std::ldexp(1.0 + std::ldexp(static_cast<double>(rng() >> 11), -53), e);
    } else {
      y = range(rng) / std::log2(x);
    }
    if (rng() & 1) y = -y;
    if (std::fabs(y) <= 0x1p31) continue;
    if (rng() & 1) {
      x = -x;
      y = integer_near(y, rng);
    }
    p.add(x, y);
  }
  for (int i = 0; i < 100000; ++i) {
    const int e = int(huge_exp(rng));  // drawn before the fraction
    double y = std::ldexp(1.0 + std::ldexp(static_cast<double>(rng() >> 11), -53), e);
    if (rng() & 1) y = -y;
    uint64_t x = any_magnitude(rng);
    if (rng() & 1) {
      x |= kSign;
      y = integer_near(y, rng);
    }
    p.add(x, bits(y));
  }
  // Pairs whose product lands on exactly 1024 or -1075 after rounding, with
  // the neighbouring exponents.
  const uint64_t boundary[][2] = {{0x4002D1E77AE6459A, 0x4089ED8D40B0CCBD}, {0x4007152814D89685, 0x4084EEAC7220FB87},
                                  {0x3FEDEE4C09D96C4B, 0xC0C4BD1189A1319D}, {0x4005BD5FBB686F68, 0xC0874ADA0EE7A7E9},
                                  {0x3FEA09523AFA6FCF, 0x40AC39E327E6FB16}, {0x4000000000000000, 0x4090000000000000},
                                  {0x4000000000000000, 0xC090CC0000000000}};
  for (const auto& b : boundary)
    for (int d = -4; d <= 4; ++d) {
      p.add(b[0], b[1] + d);
      p.add(b[0] | kSign, b[1] + d);
    }
  // Every pair of special and ordinary values, both signs.
  const uint64_t specials[] = {0x0000000000000000, 0x0000000000000001, 0x000FFFFFFFFFFFFF, 0x0010000000000000,
                               0x3FD0000000000000, 0x3FE0000000000000, 0x3FEFFFFFFFFFFFFF, 0x3FF0000000000000,
                               0x3FF0000000000001, 0x3FF8000000000000, 0x4000000000000000, 0x4008000000000000,
                               0x4010000000000000, 0x4024000000000000, 0x41DFFFFFFFC00000, 0x41E0000000000000,
                               0x41F0000000100000, 0x4330000000000001, 0x433FFFFFFFFFFFFF, 0x4340000000000000,
                               0x43F0000000000000, 0x43F0000000000001, 0x7E37E43C8800759C, 0x7FEFFFFFFFFFFFFF,
                               0x7FF0000000000000, 0x7FF0000000000001, 0x7FF8000000000000, 0x3FD5555555555555,
                               0x4090000000000000, 0xC090CC0000000000 & ~kSign};
  for (uint64_t a : specials)
    for (uint64_t b : specials)
      for (uint64_t sa : {uint64_t{0}, kSign})
        for (uint64_t sb : {uint64_t{0}, kSign}) p.add(a | sa, b | sb);
  // Uniform bit patterns.
  for (int i = 0; i < 100000; ++i) {
    const uint64_t y = rng();  // drawn before x
    p.add(rng(), y);
  }
  return p;
}

TEST(Power, AgreesWithStrictMath) {
  if (!vesk_test::oracle_available()) GTEST_SKIP() << "no Java runtime for the StrictMath oracle";
  const uint64_t seed = 20261222;
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  const Pairs all = pow_inputs(seed);

  Pairs compared, nan_results;
  size_t counts[kReasons] = {};
  size_t core = 0;
  for (size_t i = 0; i < all.x.size(); ++i) {
    const double x = val(all.x[i]), y = val(all.y[i]);
    const Reason r = reason(x, y);
    ++counts[r];
    if (r == kCompared) {
      compared.add(all.x[i], all.y[i]);
      core += reaches_core(x, y);
    } else if (r == kNegativeToNonInteger) {
      nan_results.add(all.x[i], all.y[i]);
    }
  }
  for (int r = 0; r < kReasons; ++r) std::printf("pow: %zu pairs: %s\n", counts[r], kReasonNames[r]);
  std::printf("pow: %zu of the compared pairs reach the core\n", core);
  size_t subnormal = 0, infinite = 0, zero = 0;
  for (size_t i = 0; i < compared.x.size(); ++i) {
    const double r = vesk_scalar_Power(val(compared.x[i]), val(compared.y[i]));
    subnormal += std::fpclassify(r) == FP_SUBNORMAL;
    infinite += std::isinf(r);
    zero += r == 0.0;
  }
  std::printf("pow: compared results: %zu subnormal, %zu infinite, %zu zero\n", subnormal, infinite, zero);

  EXPECT_EQ(0u, vesk_test::count_strict_math_differences(
                    "pow", compared.x, compared.y,
                    [&](size_t i) { return vesk_scalar_Power(val(compared.x[i]), val(compared.y[i])); },
                    [&](size_t i) { return "(" + show(compared.x[i]) + ", " + show(compared.y[i]) + ")"; }));

  const auto theirs = vesk_test::strict_math("pow", nan_results.x, nan_results.y);
  ASSERT_EQ(nan_results.x.size(), theirs.size());
  size_t not_nan = 0;
  for (size_t i = 0; i < theirs.size(); ++i) {
    const uint64_t ours = bits(vesk_scalar_Power(val(nan_results.x[i]), val(nan_results.y[i])));
    if ((ours != 0xFFF8000000000000 || !is_nan(val(theirs[i]))) && ++not_nan <= 10)
      ADD_FAILURE() << "pow(" << show(nan_results.x[i]) << ", " << show(nan_results.y[i]) << ")\n  StrictMath "
                    << show(theirs[i]) << "\n  vesk       " << show(ours);
  }
  EXPECT_EQ(0u, not_nan);
}

}  // namespace
