// pi, abs, sqrt, floor and power-of-two scaling, bit for bit.
#include <cmath>
#include <cstdint>
#include <random>

#include "expect_bits.h"
#include "common/floor.h"
#include "common/scale.h"
#include "common/words.h"
#include "vesk.h"

using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

namespace {

using Unary = vesk_test::UnaryCase;

// One row of the ScaleByPow2 table: x times 2^n must give expected. Values are held as bit
// patterns so that signed zeros, subnormals and NaN payloads can be stated exactly.
struct Scale {
  uint64_t x;
  int32_t n;
  uint64_t expected;
};

constexpr uint64_t kOne = 0x3FF0000000000000, kInf = 0x7FF0000000000000, kNegInf = 0xFFF0000000000000;
// The default NaN has its sign bit set, so clearing the sign turns it into 0x7FF8000000000000, as
// a row of the Abs table expects.
constexpr uint64_t kMax = 0x7FEFFFFFFFFFFFFF, kDefaultNaN = 0xFFF8000000000000;

// The word helpers work in vector registers at run time and on integers in
// constant evaluation: both must be the bit operations they name, NaN payloads
// and signalling bits included.
static_assert(vesk::to_bits(vesk::clear_sign(vesk::from_bits(0xFFF0000000000001))) == 0x7FF0000000000001);
// The sign comes from a negative zero, which compares equal to +0.0, so a helper that tested for
// "less than zero" would fail here.
static_assert(vesk::to_bits(vesk::copy_sign(1.5, -0.0)) == 0xBFF8000000000000);
// Adding 0xFFF00000 to the high word takes one off the exponent modulo 2^32: 0x3FF80000 becomes
// 0x3FE80000 with the carry dropped, so 1.5 becomes 0.75.
static_assert(vesk::to_bits(vesk::add_to_high_word(1.5, 0xFFF00000u)) == 0x3FE8000000000000);
// Only the fraction of -3.0 survives: 0xC0080000 gives up its top twelve bits for 0x3FE, which
// leaves 0x3FE80000, or 0.75.
static_assert(vesk::to_bits(vesk::with_sign_and_exponent(-3.0, 0x3FE00000u)) == 0x3FE8000000000000);

TEST(Words, RunTimeFormsAreTheBitOperations) {
  std::mt19937_64 rng(20261222);
  for (int i = 0; i < 200000; ++i) {
    // Two random draws would practically never be equal, so every eighth pair is made so, to hold
    // the two comparisons below to a strict "less than".
    const uint64_t x = rng(), y = (i % 8 == 0) ? x : rng();  // equal pairs too
    const uint32_t w = static_cast<uint32_t>(rng());
    constexpr uint64_t sign = 0x8000000000000000u;
    ASSERT_EQ(x & ~sign, bits(vesk::clear_sign(val(x)))) << show(x);
    ASSERT_EQ((x & ~sign) | (y & sign), bits(vesk::copy_sign(val(x), val(y)))) << show(x) << " " << show(y);
    ASSERT_EQ(x & 0xFFFFFFFF00000000u, bits(vesk::clear_low_word(val(x)))) << show(x);
    // The sum wraps modulo 2^64, so a carry out of the sign bit is lost, and the low word is never
    // touched.
    ASSERT_EQ(x + (static_cast<uint64_t>(w) << 32), bits(vesk::add_to_high_word(val(x), w))) << show(x);
    // Keeps the sign and the eleven exponent bits and clears the twenty fraction bits of the word,
    // which must come from x instead.
    const uint32_t top = w & 0xFFF00000u;
    ASSERT_EQ((x & 0x000FFFFFFFFFFFFFu) | (static_cast<uint64_t>(top) << 32),
              bits(vesk::with_sign_and_exponent(val(x), top)))
        << show(x);
    // The comparison is between doubles, not bit patterns: a NaN on either side is unordered and
    // gives +0.0.
    const uint64_t expected = val(x) < val(y) ? y : 0;  // y's bits where x < y, else +0.0
    ASSERT_EQ(expected, bits(vesk::select_if_less(val(x), val(y), val(y)))) << show(x) << " " << show(y);
    // The complement of the case above: unordered and equal pairs keep y.
    const uint64_t kept = val(x) < val(y) ? 0 : y;  // +0.0 where x < y, else y's bits (a NaN keeps them)
    ASSERT_EQ(kept, bits(vesk::clear_if_less(val(x), val(y), val(y)))) << show(x) << " " << show(y);
  }
}

TEST(Pi, IsTheNearestBinary64) { EXPECT_BITS(0x400921FB54442D18, vesk_scalar_getPi()); }

TEST(Abs, ClearsOnlyTheSignBit) {
  const Unary rows[] = {
      {"-0", 0x8000000000000000, 0x0000000000000000},
      {"-inf", kNegInf, kInf},
      {"negative signalling NaN stays signalling", 0xFFF0000000000001, 0x7FF0000000000001},
      {"default NaN", kDefaultNaN, 0x7FF8000000000000},
      {"-1.5", 0xBFF8000000000000, 0x3FF8000000000000},
      {"positive unchanged", 0x0000000000000001, 0x0000000000000001},
  };
  for (const auto& r : rows) EXPECT_BITS(r.expected, vesk_scalar_Abs(val(r.x))) << r.what;
}

// A zero of either sign gives +0, where the IEEE square root would keep -0. The smallest
// subnormal, 2^-1074, has the exact root 2^-537, whose biased exponent is 486, or 0x1E6.
TEST(Sqrt, SpecialValuesAndRounding) {
  const Unary rows[] = {
      {"-0 gives +0", 0x8000000000000000, 0x0000000000000000},
      {"+0", 0x0000000000000000, 0x0000000000000000},
      {"-1", 0xBFF0000000000000, kDefaultNaN},
      {"-inf", kNegInf, kDefaultNaN},
      {"smallest negative subnormal", 0x8000000000000001, kDefaultNaN},
      {"signalling NaN made quiet", 0x7FF0000000000001, 0x7FF8000000000001},
      {"negative signalling NaN made quiet", 0xFFF0000000000001, 0xFFF8000000000001},
      {"quiet NaN unchanged", 0x7FF8000000000123, 0x7FF8000000000123},
      {"2", 0x4000000000000000, 0x3FF6A09E667F3BCD},
      {"smallest subnormal", 0x0000000000000001, 0x1E60000000000000},
      {"+inf", kInf, kInf},
  };
  for (const auto& r : rows) EXPECT_BITS(r.expected, vesk_scalar_Sqrt(val(r.x))) << r.what;
}

TEST(Sqrt, MatchesTheHardwareSquareRoot) {
  std::mt19937_64 rng(20261222);
  for (int i = 0; i < 1000000; ++i) {
    // The shift on odd rounds clears the sign bit, so about three quarters of the arguments are
    // non-negative and fewer rounds end in the default NaN.
    const uint64_t x = rng() >> (i & 1);  // every pattern, NaNs and negatives included
    // Adding +0.0 turns -0 into +0 and makes a signalling NaN quiet with its payload kept, which
    // are the library's own rules for these arguments.
    const double s = val(x) + 0.0;
    // Below zero the library's default NaN, whatever NaN the platform makes.
    const uint64_t expected = s < 0.0 ? kDefaultNaN : bits(__builtin_sqrt(s));
    ASSERT_TRUE(vesk_test::same_bits(expected, bits(vesk_scalar_Sqrt(val(x))))) << "x = " << show(x);
  }
}

// Rounding a negative value down raises its magnitude, which can carry across the words:
// -4294967295.5 is 0xC1EFFFFFFFF00000, and its floor -2^32 is 0xC1F0000000000000, with the low
// word cleared and the exponent one higher.
TEST(Floor, Table) {
  const Unary rows[] = {
      {"-0", 0x8000000000000000, 0x8000000000000000},
      {"+0", 0x0000000000000000, 0x0000000000000000},
      {"0.5", 0x3FE0000000000000, 0x0000000000000000},
      {"-0.5", 0xBFE0000000000000, 0xBFF0000000000000},
      {"smallest subnormal", 0x0000000000000001, 0x0000000000000000},
      {"smallest negative subnormal", 0x8000000000000001, 0xBFF0000000000000},
      {"-1.5", 0xBFF8000000000000, 0xC000000000000000},
      {"2.5", 0x4004000000000000, 0x4000000000000000},
      {"-3", 0xC008000000000000, 0xC008000000000000},
      {"int_limit, truncation range", 0x41DFFFFFFFC00000, 0x41DFFFFFFFC00000},
      {"2147483647.5, mask range", 0x41DFFFFFFFE00000, 0x41DFFFFFFFC00000},
      {"-2147483647.5", 0xC1DFFFFFFFE00000, 0xC1E0000000000000},
      {"-4294967295.5, carry into the high word", 0xC1EFFFFFFFF00000, 0xC1F0000000000000},
      {"2^52 - 0.5", 0x432FFFFFFFFFFFFF, 0x432FFFFFFFFFFFFE},
      {"-(2^52 - 0.5), carry to 2^52", 0xC32FFFFFFFFFFFFF, 0xC330000000000000},
      {"2^52, identity range", 0x4330000000000000, 0x4330000000000000},
      {"1e300", 0x7E37E43C8800759C, 0x7E37E43C8800759C},
      {"+inf", kInf, kInf},
      {"-inf", kNegInf, kNegInf},
      {"signalling NaN unchanged", 0x7FF0000000000001, 0x7FF0000000000001},
      {"negative quiet NaN unchanged", 0xFFF8000000000123, 0xFFF8000000000123},
  };
  for (const auto& r : rows) {
    EXPECT_BITS(r.expected, vesk_scalar_Floor(val(r.x))) << r.what;
    // The internal function must meet the same rows as the export. The macros of through_array.h
    // replace only the vesk_scalar_ names, so this call stays direct even where that header is
    // included.
    EXPECT_BITS(r.expected, vesk::scalar_Floor(val(r.x))) << r.what;
  }
}

// Every class: exponents from subnormal to beyond 2^52, both signs, NaNs, and
// the low-order patterns where the fraction bits and the carry of a negative
// value act.
TEST(Floor, MatchesIeeeFloorOnEveryClass) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 2000000; ++i) {
    uint64_t x = rng();
    if (i & 1) {  // concentrate on biased exponents 0 .. 0x440 where floor has work to do
      // The largest exponent drawn, 0x440, stands for 2^65, so values from 2^52 (0x433) up, which
      // are already integers, remain in the mix but no longer dominate it.
      const uint64_t e = rng() % 0x441;
      x = (x & 0x800FFFFFFFFFFFFF) | (e << 52);
    }
    // A shift of 0 sets all 32 low bits and a shift of 32 sets none. The constant must be 64 bits
    // wide, since shifting a 32-bit value by 32 is undefined.
    if (i % 7 == 0) x |= 0x00000000FFFFFFFFull >> (rng() % 33);  // runs of ones: carries
    const uint64_t expected = std::isnan(val(x)) ? x : bits(std::floor(val(x)));  // a NaN comes back unchanged
    ASSERT_TRUE(vesk_test::same_bits(expected, bits(vesk_scalar_Floor(val(x))))) << "x = " << show(x);
  }
}

// Results below the normal range are rounded once, ties to even: 1.5 * 2^-1075 is 0.75 units of
// 2^-1074 and gives 1, while 5 * 2^-1076 is 1.25 units and also gives 1. Exponents at both ends of
// int32_t must still end in infinity or zero, and a signalling NaN comes back unchanged.
TEST(ScaleByPow2, Table) {
  const Scale rows[] = {
      {kOne, 1023, 0x7FE0000000000000},
      {kOne, 1024, kInf},
      {0xBFF0000000000000, 1024, kNegInf},
      {kMax, 1, kInf},
      {kOne, -1022, 0x0010000000000000},
      {kOne, -1074, 0x0000000000000001},
      {kOne, -1075, 0x0000000000000000},  // a tie, to even
      {0x3FF8000000000000, -1075, 0x0000000000000001},
      {0x4008000000000000, -1074, 0x0000000000000003},
      {0x4014000000000000, -1076, 0x0000000000000001},
      {kOne, -1076, 0x0000000000000000},
      {0xBFF0000000000000, -1077, 0x8000000000000000},
      {0xBFF0000000000000, -1076, 0x8000000000000000},
      {kMax, -2046, 0x0010000000000000},  // halfway below the smallest normal, rounds up
      {0x0000000000000001, 1074, kOne},
      {0x0000000000000001, -1, 0x0000000000000000},
      {0x0000000000000003, -1, 0x0000000000000002},
      {0x000FFFFFFFFFFFFF, 1, 0x001FFFFFFFFFFFFE},
      {0x000FFFFFFFFFFFFF, -1, 0x0008000000000000},
      {0x8000000000000001, 2000, 0xF9D0000000000000},
      {0x8000000000000001, -50001, 0x8000000000000000},
      {0x0000000000000001, INT32_MAX, kInf},
      {kMax, INT32_MIN, 0x0000000000000000},
      {0x8000000000000000, 100, 0x8000000000000000},
      {kInf, -5000, kInf},
      {0x7FF4000000000001, 5, 0x7FF4000000000001},
  };
  for (const auto& r : rows)
    EXPECT_BITS(r.expected, vesk::scalar_ScaleByPow2(val(r.x), r.n)) << show(r.x) << " * 2^" << r.n;
}

// Against the correctly rounded std::ldexp on random values and exponents.
TEST(ScaleByPow2, MatchesLdexp) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 1000000; ++i) {
    const uint64_t x = rng();
    // NaNs are left to the table, because the bits std::ldexp returns for them are the platform's
    // choice.
    if (std::isnan(val(x))) continue;
    // The range is -2200 to 2199, wider than the span of finite doubles (2^-1074 to below 2^1024),
    // so overflow and underflow both occur. The cast comes before the subtraction, which would
    // otherwise wrap as unsigned.
    const int32_t n = static_cast<int32_t>(rng() % 4400) - 2200;
    ASSERT_TRUE(vesk_test::same_bits(bits(std::ldexp(val(x), n)), bits(vesk::scalar_ScaleByPow2(val(x), n))))
        << show(x) << " * 2^" << n;
  }
}

}  // namespace
