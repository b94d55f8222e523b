// Mod, bit for bit, on the pairs that decide its behaviour (the divisor's
// sign, exact zeros, the snapping of near-integer quotients, the special
// pairs), and the properties of its result on random finite pairs.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "expect_bits.h"
#include "common/floor.h"
#include "exact_remainder.h"
#include "mod/mod.h"
#include "mod_pairs.h"
#include "vesk.h"

using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

namespace {

using Row = vesk_test::BinaryCase;

// Checks the remainder routine vesk_scalar_Mod, and the two helpers scalar_RoundHalfAway and
// scalar_IsInteger, by comparing results with references. A fixed table pins single cases to
// literal patterns, while the helper tests draw shared inputs from snap_inputs and compare with
// std::round and scalar_Floor. The last test runs a million seeded pairs against exact_remainder
// and accepts a difference only where it is a permitted snap to zero. Results are mostly compared
// as bit patterns, because == on doubles would treat +0 and -0 as equal and a NaN as unequal to
// itself.
constexpr uint64_t kPlusZero = 0x0000000000000000, kMinusZero = 0x8000000000000000;
constexpr uint64_t kPlusInf = 0x7FF0000000000000, kMinusInf = 0xFFF0000000000000;
// The one NaN the table expects when the divisor is not zero, whichever NaN came in. Its sign bit
// is set, so it differs from kQuietNan and a result that merely passed an operand through would
// fail.
constexpr uint64_t kDefaultNan = 0xFFF8000000000000;
constexpr uint64_t kQuietNan = 0x7FF8000000000000, kSignallingNan = 0x7FF0000000000001;
constexpr uint64_t k5 = 0x4014000000000000, kM5 = 0xC014000000000000;
constexpr uint64_t k3 = 0x4008000000000000, kM3 = 0xC008000000000000;
// Neither decimal is exact: this 0.3 lies just below three tenths and this 0.1 just above one
// tenth. Their quotient therefore rounds to one unit below 3, which makes the pair a test of
// snapping.
constexpr uint64_t k0_3 = 0x3FD3333333333333, k0_1 = 0x3FB999999999999A;

// A remainder whose sign is opposite to the divisor's gets the divisor added: -5 mod 3 leaves -2,
// and -2 + 3 = 1. The same step turns -5 mod +inf into +inf. With a zero divisor a non-zero x
// comes back unchanged, NaN payload included, while a zero x takes the divisor's sign. In the
// snapping rows a quotient one unit from 3 gives zero, and one two units away keeps its remainder.
TEST(Mod, Table) {
  const Row rows[] = {
      {"5 mod 3", k5, k3, 0x4000000000000000},
      {"-5 mod 3", kM5, k3, 0x3FF0000000000000},
      {"5 mod -3", k5, kM3, 0xBFF0000000000000},
      {"-5 mod -3", kM5, kM3, 0xC000000000000000},
      {"-1 mod 3: x + y", 0xBFF0000000000000, k3, 0x4000000000000000},
      {"1 mod -3: x + y", 0x3FF0000000000000, kM3, 0xC000000000000000},
      {"5.5 mod 2", 0x4016000000000000, 0x4000000000000000, 0x3FF8000000000000},
      {"-5.5 mod 2", 0xC016000000000000, 0x4000000000000000, 0x3FE0000000000000},
      {"2.5 mod 1.5", 0x4004000000000000, 0x3FF8000000000000, 0x3FF0000000000000},
      {"-2.5 mod 1.5", 0xC004000000000000, 0x3FF8000000000000, 0x3FE0000000000000},
      {"3 mod 3", k3, k3, kPlusZero},
      {"-3 mod 3", kM3, k3, kPlusZero},
      {"3 mod -3", k3, kM3, kMinusZero},
      {"-3 mod -3", kM3, kM3, kMinusZero},
      {"6 mod 3: zero inside the loop", 0x4018000000000000, k3, kPlusZero},
      {"-6 mod 3", 0xC018000000000000, k3, kPlusZero},
      {"6 mod -3", 0x4018000000000000, kM3, kMinusZero},
      {"0.3 mod 0.1: snapped", k0_3, k0_1, kPlusZero},
      {"-0.3 mod 0.1: snapped", 0xBFD3333333333333, k0_1, kPlusZero},
      {"0.3 mod -0.1: snapped", k0_3, 0xBFB999999999999A, kMinusZero},
      {"1 mod 0.1: x / y is exactly 10", 0x3FF0000000000000, k0_1, kPlusZero},
      {"x / y one unit above 3", 0x3FD3333333333334, k0_1, kPlusZero},
      {"x / y two units below 3: kept", 0x3FD3333333333332, k0_1, 0x3FB9999999999994},
      {"x / y two units above 3: kept", 0x3FD3333333333335, k0_1, 0x3C98000000000000},
      {"5 mod +0", k5, kPlusZero, k5},
      {"-5 mod -0", kM5, kMinusZero, kM5},
      {"+0 mod -0", kPlusZero, kMinusZero, kMinusZero},
      {"-0 mod +0", kMinusZero, kPlusZero, kPlusZero},
      {"+inf mod +0", kPlusInf, kPlusZero, kPlusInf},
      {"signalling NaN mod +0: unchanged", kSignallingNan, kPlusZero, kSignallingNan},
      {"quiet NaN with payload mod -0", 0xFFF8000000000123, kMinusZero, 0xFFF8000000000123},
      {"+inf mod 3", kPlusInf, k3, kDefaultNan},
      {"-inf mod 0.3", kMinusInf, k0_3, kDefaultNan},
      {"NaN mod 3", kQuietNan, k3, kDefaultNan},
      {"signalling NaN mod -3", kSignallingNan, kM3, kDefaultNan},
      {"3 mod NaN", k3, kQuietNan, kDefaultNan},
      {"+0 mod NaN", kPlusZero, kQuietNan, kDefaultNan},
      {"3 mod signalling NaN", k3, kSignallingNan, kDefaultNan},
      {"+inf mod +inf", kPlusInf, kPlusInf, kDefaultNan},
      {"NaN mod +inf", kQuietNan, kPlusInf, kDefaultNan},
      {"5 mod +inf", k5, kPlusInf, k5},
      {"-5 mod +inf", kM5, kPlusInf, kPlusInf},
      {"5 mod -inf", k5, kMinusInf, kMinusInf},
      {"-5 mod -inf", kM5, kMinusInf, kM5},
      {"+0 mod +inf", kPlusZero, kPlusInf, kPlusZero},
      {"-0 mod +inf", kMinusZero, kPlusInf, kPlusZero},
      {"+0 mod 3", kPlusZero, k3, kPlusZero},
      {"-0 mod 3", kMinusZero, k3, kPlusZero},
      {"+0 mod -inf", kPlusZero, kMinusInf, kMinusZero},
      {"-0 mod -inf", kMinusZero, kMinusInf, kMinusZero},
      {"+0 mod -3", kPlusZero, kM3, kMinusZero},
      {"-0 mod -3", kMinusZero, kM3, kMinusZero},
      {"-1e-20 mod 3: x + y rounds to y, no snapping", 0xBBC79CA10C924223, k3, k3},
      {"-1e-20 mod 0.3: y itself", 0xBBC79CA10C924223, k0_3, k0_3},
      {"subnormal remainder", 0x0000000000000003, 0x0000000000000002, 0x0000000000000001},
      {"subnormal, opposite signs: -1 unit plus y", 0x8000000000000003, 0x0000000000000002,
       0x0000000000000001},
      {"x / y underflows: q = R", 0x0000000000000001, 0x4004000000000000, kPlusZero},
      {"x / y overflows: q = R", 0x3FF0000000000000, 0x0000000000000003, kPlusZero},
      {"largest finite mod 0.3: x / y overflows", 0x7FEFFFFFFFFFFFFF, k0_3, kPlusZero},
      {"1e16 mod 0.3: x / y at least 2^51", 0x4341C37937E08000, k0_3, kPlusZero},
      {"2^52 + 1 mod 1.5: x / y at least 2^51", 0x4330000000000001, 0x3FF8000000000000, kPlusZero},
      {"1e300 mod 3: exact zero", 0x7E37E43C8800759C, k3, kPlusZero},
      {"largest finite mod smallest subnormal: gap 2097", 0x7FEFFFFFFFFFFFFF, 0x0000000000000001,
       kPlusZero},
      {"largest finite mod 7: gap 1021", 0x7FEFFFFFFFFFFFFF, 0x401C000000000000, 0x4014000000000000},
      {"largest finite mod -7", 0x7FEFFFFFFFFFFFFF, 0xC01C000000000000, 0xC000000000000000},
      {"-largest finite mod 7", 0xFFEFFFFFFFFFFFFF, 0x401C000000000000, 0x4000000000000000},
      {"largest finite mod 2^53 - 1: exact zero", 0x7FEFFFFFFFFFFFFF, 0x433FFFFFFFFFFFFF, kPlusZero},
  };
  // The comparison is on patterns, so a zero of the wrong sign or a different NaN fails. A failing
  // row does not stop the loop, and its name and operands are printed.
  for (const auto& r : rows)
    EXPECT_BITS(r.expected, vesk_scalar_Mod(val(r.x), val(r.y))) << r.what << "\n  x " << show(r.x)
                                                                  << "\n  y " << show(r.y);
}

// The two word routines of the snapping step against their plain meaning:
// rounding half away from zero is std::round, and the integer test of the
// divisor is scalar_Floor(y) = y.  Every binade and its neighbourhood of
// integers and half-integers, the special values, and random patterns.
std::vector<uint64_t> snap_inputs(uint64_t seed) {
  std::mt19937_64 rng(seed);
  // 0x3FDFFFFFFFFFFFFF is the largest double below 0.5. Computing floor(q + 0.5) would fail on it,
  // because the sum rounds up to 1 although the right answer is 0.
  std::vector<uint64_t> v = {0x0000000000000000, 0x8000000000000000, 0x0000000000000001, 0x000FFFFFFFFFFFFF,
                             0x3FE0000000000000, 0x3FDFFFFFFFFFFFFF, 0x3FEFFFFFFFFFFFFF, 0x3FF0000000000000,
                             0x4330000000000000, 0x432FFFFFFFFFFFFF, 0x4340000000000000, 0x433FFFFFFFFFFFFF,
                             0x41DFFFFFFFC00000, 0x41E0000000000000, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000,
                             0x7FF0000000000001, 0x7FF8000000000000, 0xFFF8000000000000, 0x7FFFFFFFFFFFFFFF};
  // The shifted random number is below 2^53, so k lies in [0, 2^e). For e = 3 the base is an
  // integer from 0 to 7; for e up to 0 it is 0. The upper end passes 2^52, from where a double has
  // no fraction bits left.
  for (int e = -3; e <= 54; ++e)
    for (int i = 0; i < 2000; ++i) {
      const double k = std::ldexp(static_cast<double>(rng() >> 11), e - 53);  // a value in the binade's range
      const double base = std::floor(k);
      // Steps move the pattern, not the value, so they reach the nearest doubles on both sides of
      // an integer, a half or a quarter. At pattern 0 a negative step wraps round to a NaN
      // pattern, which is why callers must expect NaNs here as well.
      for (double off : {0.0, 0.5, -0.5, 0.25})
        for (int step = -2; step <= 2; ++step) v.push_back(bits(base + off) + static_cast<uint64_t>(step));
    }
  for (int i = 0; i < 200000; ++i) v.push_back(rng());
  // The size is taken before the loop because the loop appends to the same vector; testing
  // v.size() instead would never end.
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) v.push_back(v[i] ^ vesk_test::kSign);
  return v;
}

TEST(ModSnapWords, RoundHalfAwayIsStdRound) {
  size_t differ = 0, compared = 0;
  for (uint64_t q : snap_inputs(31)) {
    // Without its sign bit, a pattern above that of infinity is a NaN. The infinities themselves
    // stay in the comparison.
    if ((q & ~vesk_test::kSign) > 0x7FF0000000000000) continue;  // NaNs: unchanged, checked below
    ++compared;
    // std::round keeps the sign of a zero result, so -0.25 must give -0 here, not +0.
    const uint64_t want = bits(std::round(val(q)));
    const uint64_t got = bits(vesk::scalar_RoundHalfAway(val(q)));
    // The increment runs on each mismatch, so differ counts them all while only the first ten are
    // printed.
    if (got != want && ++differ <= 10)
      ADD_FAILURE() << "q " << show(q) << "\n  round " << show(want) << "\n  vesk  " << show(got);
  }
  std::printf("round half away: %zu values compared, %zu differ\n", compared, differ);
  EXPECT_EQ(0u, differ);
  EXPECT_BITS(0x7FF0000000000001, vesk::scalar_RoundHalfAway(val(0x7FF0000000000001)));
}

TEST(ModSnapWords, IsIntegerIsFloorEquality) {
  size_t differ = 0, compared = 0;
  for (uint64_t y : snap_inputs(32)) {
    ++compared;
    // For a NaN the comparison is false whatever scalar_Floor returns, so scalar_IsInteger must
    // answer false there. The two zeros compare equal, so the sign of a zero does not matter.
    const bool want = vesk::scalar_Floor(val(y)) == val(y);
    if (vesk::scalar_IsInteger(val(y)) != want && ++differ <= 10)
      ADD_FAILURE() << "y " << show(y) << ": floor(y) = y is " << want;
  }
  std::printf("integer test: %zu values compared, %zu differ\n", compared, differ);
  EXPECT_EQ(0u, differ);
}

// For finite x and finite non-zero y: the result has the sign of y (a zero
// included); its magnitude is below |y|, or equal to it when x has the other
// sign and x + y rounded to y; and it differs from the exact remainder only by
// snapping to a zero, which never happens for an integer y and always does
// for a non-integer y with |x / y| >= 2^51.
TEST(Mod, PropertiesOnFinitePairs) {
  const uint64_t seed = 7741;
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  const auto pairs = vesk_test::random_pairs(seed, 1000000);
  size_t failures = 0, snapped = 0, kept = 0;
  for (const auto& p : pairs) {
    const double x = val(p.x), y = val(p.y);
    const uint64_t r = bits(vesk_scalar_Mod(x, y));
    const uint64_t o = bits(vesk_test::exact_remainder(x, y));
    const uint64_t ar = r & ~vesk_test::kSign, ay = p.y & ~vesk_test::kSign;
    // Taken from the sign bits rather than from comparisons with zero, so it also holds when x is
    // -0.
    const bool opposite = ((p.x ^ p.y) & vesk_test::kSign) != 0;
    const bool integer_y = vesk::scalar_Floor(y) == y;
    const bool zero = ar == 0;
    const char* broken = nullptr;
    // The first rule broken is the one reported. Magnitudes are compared as integers, which order
    // like the values once the sign is cleared. Equality with |y| is allowed only for opposite
    // signs: -1e-20 mod 3 gives 3. For 0.3 mod 0.1 the exact remainder is 0x3FB9999999999998 but
    // the result is +0, which passes because 0.1 is not an integer.
    if ((r & vesk_test::kSign) != (p.y & vesk_test::kSign)) broken = "sign is not that of y";
    else if (ar > ay || (ar == ay && !opposite)) broken = "magnitude not below |y|";
    else if (r != o && !(zero && !integer_y)) broken = "differs from the exact remainder other than by snapping";
    else if (!integer_y && std::fabs(x / y) >= 0x1p51 && !zero) broken = "|x / y| >= 2^51 not snapped";
    // Counts results that differ from the reference. A zero that is also the exact remainder, as
    // in 6 mod 3, counts as kept.
    if (r != o) ++snapped;
    else ++kept;
    if (broken && ++failures <= 10)
      ADD_FAILURE() << broken << "\n  x " << show(p.x) << "\n  y " << show(p.y) << "\n  Mod       "
                    << show(r) << "\n  remainder " << show(o);
  }
  std::printf("properties: %zu pairs (%zu snapped to zero, %zu kept), %zu failures\n", pairs.size(), snapped,
              kept, failures);
  EXPECT_EQ(0u, failures);
}

}  // namespace
