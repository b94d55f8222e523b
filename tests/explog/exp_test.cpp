// exp, bit for bit: the special values, every threshold, and a differential
// run against Java's StrictMath over every exponent range.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "catalogue.h"
#include "expect_bits.h"
#include "oracle.h"
#include "strict_compare.h"
#include "vesk.h"

using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

namespace {

using Row = vesk_test::UnaryCase;

TEST(Exp, Table) {
  // Thresholds appear as pairs of adjacent doubles, so a comparison with the wrong strictness or a
  // constant one unit off fails. At -709 the result is subnormal: k = -1023 leaves no normal
  // exponent to add to, hence the separate scaling step. At -708 the result still has biased
  // exponent 1.
  const Row rows[] = {
      {"1", 0x3FF0000000000000, 0x4005BF0A8B14576A},
      {"-1", 0xBFF0000000000000, 0x3FD78B56362CEF38},
      {"o_threshold", 0x40862E42FEFA39EF, 0x7FEFFFFFFFFFFF2A},
      {"above o_threshold", 0x40862E42FEFA39F0, 0x7FF0000000000000},
      {"u_threshold", 0xC0874910D52D3051, 0x0000000000000001},
      {"below u_threshold", 0xC0874910D52D3052, 0x0000000000000000},
      {"-709, k = -1023 through 2^-1000", 0xC086280000000000, 0x0008BFE55DE02338},
      {"-708, k = -1021 by exponent addition", 0xC086200000000000, 0x0017C8AB2288C9AB},
      {"last unreduced", 0x3FD62E42FFFFFFFF, 0x3FF6A09E66DBC8D9},
      {"first k = 1", 0x3FD62E4300000000, 0x3FF6A09E66DBC8DA},
      {"last k = 1", 0x3FF0A2B1FFFFFFFF, 0x4006A09E0D126A08},
      {"first general reduction", 0x3FF0A2B200000000, 0x4006A09E0D126A0A},
      {"2^-28 through the polynomial", 0x3E30000000000000, 0x3FF0000001000000},
      {"below 2^-28: 1 + x", 0x3E2FFFFFFFFFFFFF, 0x3FF0000001000000},
      {"-2^-28", 0xBE30000000000000, 0x3FEFFFFFFE000000},
      {"+0", 0x0000000000000000, 0x3FF0000000000000},
      {"-0", 0x8000000000000000, 0x3FF0000000000000},
      {"subnormal", 0x8000000000000001, 0x3FF0000000000000},
      {"+inf", 0x7FF0000000000000, 0x7FF0000000000000},
      {"-inf", 0xFFF0000000000000, 0x0000000000000000},
      {"largest finite", 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000},
      {"most negative finite", 0xFFEFFFFFFFFFFFFF, 0x0000000000000000},
  };
  for (const auto& r : rows) EXPECT_BITS(r.expected, vesk_scalar_Exp(val(r.x))) << r.what;
}

// 0x7FF0000000000001 shares its high word with infinity, and 0x7FF0000100000000 has a zero low
// word. A NaN test that looks at one word alone would miss one of them.
TEST(Exp, EveryNanGivesTheDefaultNan) {
  for (uint64_t x : {0x7FF4000000000123ull, 0xFFF0000000000001ull, 0x7FF8000000000000ull,
                     0xFFF8000000000000ull, 0x7FF0000000000001ull, 0xFFFFFFFFFFFFFFFFull,
                     0x7FF0000100000000ull})
    EXPECT_BITS(0xFFF8000000000000, vesk_scalar_Exp(val(x))) << show(x);
}

// Inputs: uniform patterns, uniform values in the finite-result range, every
// binade from 2^-30 to 2^10, and runs of consecutive doubles on both sides of
// each threshold of the catalogue (2^-28, ln2/2, 1.5 ln2, 709.78, o_threshold,
// u_threshold, the subnormal results' k).
std::vector<uint64_t> exp_inputs(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> xs;
  for (int i = 0; i < 300000; ++i) {
    uint64_t x = rng();
    // An exponent field of all ones means an infinity or a NaN. Those are dropped here because the
    // tests above pin their results.
    if (((x >> 52) & 0x7FF) != 0x7FF) xs.push_back(x);
  }
  // The range runs a little past both cutoffs, about -745.13 and 709.78, so results of zero and
  // infinity occur too.
  std::uniform_real_distribution<double> wide(-746.0, 710.0);
  for (int i = 0; i < 300000; ++i) xs.push_back(bits(wide(rng)));
  for (int e = -30; e <= 10; ++e)
    for (int i = 0; i < 10000; ++i) {
      const uint64_t frac = rng() & 0x000FFFFFFFFFFFFF;
      // The biased exponent stays between 993 and 1033, so these values are normal, and a separate
      // random bit gives the sign.
      xs.push_back((static_cast<uint64_t>(e + 1023) << 52) | frac | ((rng() & 1) << 63));
    }
  const std::vector<uint64_t> thresholds = vesk_catalogue::group("exp", "thresholds").xs();
  for (uint64_t t : thresholds)
    for (uint64_t s : {0ull, 0x8000000000000000ull})
      for (int d = -2000; d <= 2000; ++d) xs.push_back(((t & 0x7FFFFFFFFFFFFFFF) + d) | s);
  return xs;
}

TEST(Exp, AgreesWithStrictMath) {
  // A machine without Java skips this comparison and does not fail; the table tests still run
  // there.
  if (!vesk_test::oracle_available()) GTEST_SKIP() << "no Java runtime for the StrictMath oracle";
  const uint64_t seed = 20261222;
  // The seed is printed so that the log of a failing run is enough to rebuild the same inputs.
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  const auto xs = exp_inputs(seed);
  // All inputs go to the oracle as one batch, and a single differing result fails the test.
  EXPECT_EQ(0u, vesk_test::count_strict_math_differences("exp", xs, vesk_scalar_Exp));
}

}  // namespace
