// atan, bit for bit: the special values, every range border, and a
// differential run against Java's StrictMath.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "expect_bits.h"
#include "oracle.h"
#include "trig_inputs.h"
#include "vesk.h"

using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

namespace {

using Row = vesk_test::UnaryCase;

// Each border gets a pair of adjacent doubles, such as 0x3FDBFFFFFFFFFFFF and 0x3FDC000000000000
// around 0.4375, so a border moved by one step picks another formula for one of the two. The
// results are compared as bits because a floating-point compare would take -0 for +0 and could not
// match a NaN. Every NaN row expects 0xFFF8000000000000, whatever the sign or payload of the
// input.
TEST(Atan, Table) {
  const Row rows[] = {
      {"+0", 0x0000000000000000, 0x0000000000000000},
      {"-0", 0x8000000000000000, 0x8000000000000000},
      {"smallest subnormal", 0x0000000000000001, 0x0000000000000001},
      {"below 2^-29: x", 0x3E1FFFFFFFFFFFFF, 0x3E1FFFFFFFFFFFFF},
      {"2^-29 through the polynomial", 0x3E20000000000000, 0x3E20000000000000},
      {"0.25", 0x3FD0000000000000, 0x3FCF5B75F92C80DD},
      {"-0.3", 0xBFD3333333333333, 0xBFD2A73A661EAF06},
      {"last direct", 0x3FDBFFFFFFFFFFFF, 0x3FDA64EEC3CC23FC},
      {"0.4375: point 0.5", 0x3FDC000000000000, 0x3FDA64EEC3CC23FD},
      {"0.5: t = 0", 0x3FE0000000000000, 0x3FDDAC670561BB4F},
      {"last of point 0.5", 0x3FE5FFFFFFFFFFFF, 0x3FE345F01CCE37BA},
      {"0.6875: point 1", 0x3FE6000000000000, 0x3FE345F01CCE37BB},
      {"1: t = 0", 0x3FF0000000000000, 0x3FE921FB54442D18},
      {"-1", 0xBFF0000000000000, 0xBFE921FB54442D18},
      {"last of point 1", 0x3FF2FFFFFFFFFFFF, 0x3FEBDE70ED439FE6},
      {"1.1875: point 1.5", 0x3FF3000000000000, 0x3FEBDE70ED439FE7},
      {"1.5: t = 0", 0x3FF8000000000000, 0x3FEF730BD281F69B},
      {"last of point 1.5", 0x40037FFFFFFFFFFF, 0x3FF2E75728833A54},
      {"2.4375: point infinity", 0x4003800000000000, 0x3FF2E75728833A54},
      {"10", 0x4024000000000000, 0x3FF789BD2C160054},
      {"-10", 0xC024000000000000, 0xBFF789BD2C160054},
      {"below 2^66: polynomial", 0x440FFFFFFFFFFFFF, 0x3FF921FB54442D18},
      {"2^66: constant", 0x4410000000000000, 0x3FF921FB54442D18},
      {"-2^66", 0xC410000000000000, 0xBFF921FB54442D18},
      {"largest finite", 0x7FEFFFFFFFFFFFFF, 0x3FF921FB54442D18},
      {"+inf", 0x7FF0000000000000, 0x3FF921FB54442D18},
      {"-inf", 0xFFF0000000000000, 0xBFF921FB54442D18},
      {"quiet NaN", 0x7FF8000000000000, 0xFFF8000000000000},
      {"default NaN", 0xFFF8000000000000, 0xFFF8000000000000},
      {"signalling NaN", 0x7FF0000000000001, 0xFFF8000000000000},
      {"signalling NaN, sign set", 0xFFF0000000000001, 0xFFF8000000000000},
      {"NaN, payload in the high word only", 0x7FF0000100000000, 0xFFF8000000000000},
  };
  for (const auto& r : rows) EXPECT_BITS(r.expected, vesk_scalar_Atan(val(r.x))) << r.what;
}

// Counts the bounds that |x| reaches, which gives an index from 0 to 7 into kRanges. With the sign
// bit masked off, doubles sort in the same order as their bit patterns, so integer compares
// suffice and NaNs land above infinity. For -1, 0xBFF0000000000000 becomes 0x3FF0000000000000,
// which passes three bounds and stops at 0x3FF3000000000000, so the result is 3, "point 1".
int range_of(uint64_t b) {
  const uint64_t bounds[] = {0x3E20000000000000, 0x3FDC000000000000, 0x3FE6000000000000, 0x3FF3000000000000,
                             0x4003800000000000, 0x4410000000000000, 0x7FF0000000000000};
  // The test r < 7 must come first, since it keeps bounds[r] inside the array when infinity or a
  // NaN passes all seven bounds.
  int r = 0;
  while (r < 7 && (b & 0x7FFFFFFFFFFFFFFF) >= bounds[r]) ++r;
  return r;
}
// Indexed by the result of range_of, so the labels must stay in the order of its bounds, with one
// more label than there are bounds.
const char* const kRanges[] = {"|x| < 2^-29",        "2^-29 <= |x| < 0.4375", "point 0.5 (< 0.6875)",
                               "point 1 (< 1.1875)", "point 1.5 (< 2.4375)",  "point inf (< 2^66)",
                               "2^66 <= |x| <= max", "inf, NaN"};

// Every finite input and the infinities give StrictMath's bits; a NaN gives a
// NaN on both sides (the library's is the default NaN, checked above).
TEST(Atan, AgreesWithStrictMath) {
  if (!vesk_test::oracle_available()) GTEST_SKIP() << "no Java runtime for the StrictMath oracle";
  // The seed is fixed and printed, so a failing run can be repeated with the same inputs.
  const uint64_t seed = 20261222;
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  const auto xs = vesk_test::trig_inputs(seed);
  const auto expected = vesk_test::strict_math("atan", xs);
  // This must stop the test rather than just record a failure, because the loop reads expected[i]
  // for every index of xs.
  ASSERT_EQ(xs.size(), expected.size());
  size_t compared[8] = {}, differ[8] = {}, failures = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const double x = val(xs[i]);
    const uint64_t got = bits(vesk_scalar_Atan(x));
    // A NaN input only needs a NaN from both sides, as their bits may differ. Anything else must
    // match exactly, including the sign of zero.
    const bool same = std::isnan(x) ? (std::isnan(val(got)) && std::isnan(val(expected[i]))) : got == expected[i];
    const int r = range_of(xs[i]);
    ++compared[r];
    if (same) continue;
    ++differ[r];
    // Only the first ten mismatches are printed in full, but counting goes on, so the table below
    // covers the whole run.
    if (++failures <= 10)
      ADD_FAILURE() << "atan(" << show(xs[i]) << ")\n  StrictMath " << show(expected[i]) << "\n  vesk       "
                    << show(got);
  }
  std::printf("atan: %zu inputs\n  %-24s %9s %7s\n", xs.size(), "range", "compared", "differ");
  for (int r = 0; r < 8; ++r) std::printf("  %-24s %9zu %7zu\n", kRanges[r], compared[r], differ[r]);
  EXPECT_EQ(0u, failures);
}

}  // namespace
