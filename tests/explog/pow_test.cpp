// power, bit for bit: every rule for special pairs, the sign and huge-exponent
// rules, and the edges of the core (overflow at 1024, underflow at -1075,
// subnormal results, subnormal bases, the near-1 series).
#include <cstdint>

#include "expect_bits.h"
#include "explog/explog.h"
#include "explog/pow_core.h"
#include "vesk.h"

using vesk_test::show;
using vesk_test::val;

namespace {

using Row = vesk_test::BinaryCase;

// Feeds each row to the exported power function and compares bit patterns, because an ordinary
// double comparison would take -0 for +0 and fail on NaN results even when they are the right
// ones. Operands and expected values are therefore held as raw 64-bit patterns and turned into
// doubles at the call.
void expect_rows(const Row* begin, const Row* end) {
  // The range is half open, so an empty one checks nothing.
  for (const Row* r = begin; r != end; ++r)
    EXPECT_BITS(r->expected, vesk_scalar_Power(val(r->x), val(r->y)))
        << r->what << ": x = " << show(r->x) << ", y = " << show(r->y);
}

// The two zeros compare equal as doubles and differ in the top bit alone, so a lost sign shows up
// only in the bits.
constexpr uint64_t P0 = 0x0000000000000000, N0 = 0x8000000000000000;
constexpr uint64_t PINF = 0x7FF0000000000000, NINF = 0xFFF0000000000000;
// The sign bit is set, so this is QNAN with the sign flipped. A row such as qNaN^-0, which takes
// QNAN and expects DNAN, would fail if the operand were simply passed through.
constexpr uint64_t DNAN = 0xFFF8000000000000;  // the default NaN
// Bit 51 is the quiet bit. SNAN has it clear, so its lowest fraction bit must be set: with an
// all-zero fraction the pattern would be +infinity.
constexpr uint64_t QNAN = 0x7FF8000000000000, SNAN = 0x7FF0000000000001;
// The payload bits show whether an operand's NaN survives. Quieting sets bit 51 and leaves the
// rest, so 0xFFF4000000000123 becomes 0xFFFC000000000123, as the y = 2 and y = -1 rows expect.
constexpr uint64_t NSNAN_PAYLOAD = 0xFFF4000000000123, PSNAN_PAYLOAD = 0x7FF4000000000123;
constexpr uint64_t ONE = 0x3FF0000000000000, MONE = 0xBFF0000000000000;
// An exponent of 0.5 has a square-root rule for bases with a clear sign bit; -0.5 has no such
// group in the table and goes by the rules for the base.
constexpr uint64_t HALF = 0x3FE0000000000000, MHALF = 0xBFE0000000000000;
constexpr uint64_t TWO = 0x4000000000000000, MTWO = 0xC000000000000000;
// Odd exponents without a rule of their own, unlike 1 and -1, so they reach the sign handling for
// -0, -inf and -1.
constexpr uint64_t THREE = 0x4008000000000000, MTHREE = 0xC008000000000000;
constexpr uint64_t FOUR = 0x4010000000000000, MFOUR = 0xC010000000000000;
// Non-integers that miss the square-root rule, so they exercise the general handling of fractional
// exponents.
constexpr uint64_t QUARTER = 0x3FD0000000000000, MQUARTER = 0xBFD0000000000000;
// A non-integer above 1 in magnitude. Its integer part must not decide anything: -0 and -inf give
// unsigned results, and -1 gives the default NaN.
constexpr uint64_t TWO_HALF = 0x4004000000000000, MTWO_HALF = 0xC004000000000000;
// The largest odd double: its units bit is the lowest fraction bit. One step up, at 2^53, the
// spacing becomes 2 and odd values end.
constexpr uint64_t ODD53 = 0x433FFFFFFFFFFFFF, MODD53 = 0xC33FFFFFFFFFFFFF;  // +-(2^53 - 1), odd
constexpr uint64_t TWO53 = 0x4340000000000000;                                  // 2^53, even
constexpr uint64_t BIG = 0x7E37E43C8800759C, MBIG = 0xFE37E43C8800759C;         // +-1e300, even
// As an exponent this is tiny but not zero, so the y = 0 rule must not take it: (+0)^2^-1074 is
// +0, whereas (+0)^+0 is 1.
constexpr uint64_t TINY = 0x0000000000000001, MTINY = 0x8000000000000001;       // +-2^-1074
// The neighbours of 1 are 1 + 2^-52 and 1 - 2^-53, as the spacing halves below 1. ABOVE1 shares
// its high word with 1, so a test of |x| against 1 that ignored the low word would get (1 +
// 2^-52)^+inf wrong.
constexpr uint64_t ABOVE1 = 0x3FF0000000000001, BELOW1 = 0x3FEFFFFFFFFFFFFF;

// One group of rows per line of the result table, in its order.
TEST(Power, SpecialPairs) {
  // The order of the groups matters where rules overlap. The exponents 2, 1 and -1 come before the
  // NaN rules, so sNaN^2 keeps its payload while sNaN^3 gives the default NaN. Several results
  // differ from C's pow, which returns 1 for 1^NaN and NaN^0. Nor is y = 0.5 a plain square root
  // for negative bases: sqrt(-0) is -0 and sqrt(-inf) is NaN, but the rows want +0 and +inf.
  const Row rows[] = {
      // y = 2: x * x, a NaN quietened with sign and payload kept
      {"x^2", THREE, TWO, 0x4022000000000000},
      {"(-1.5)^2", 0xBFF8000000000000, TWO, 0x4002000000000000},
      {"(-0)^2", N0, TWO, P0},
      {"(-inf)^2", NINF, TWO, PINF},
      {"1e200^2 overflows", 0x6974E718D7D7625A, TWO, PINF},
      {"sNaN^2", SNAN, TWO, 0x7FF8000000000001},
      {"-sNaN^2", NSNAN_PAYLOAD, TWO, 0xFFFC000000000123},
      // y = 1: x bit for bit
      {"sNaN^1", SNAN, ONE, SNAN},
      {"-sNaN^1", NSNAN_PAYLOAD, ONE, NSNAN_PAYLOAD},
      {"(-0)^1", N0, ONE, N0},
      {"(-inf)^1", NINF, ONE, NINF},
      {"subnormal^1", MTINY, ONE, MTINY},
      // not a NaN, y = +-0: 1
      {"(+0)^+0", P0, P0, ONE},
      {"(-0)^-0", N0, N0, ONE},
      {"(-inf)^0", NINF, P0, ONE},
      {"(+inf)^-0", PINF, N0, ONE},
      {"(-3.5)^0", 0xC00C000000000000, P0, ONE},
      {"subnormal^-0", TINY, N0, ONE},
      // NaN, y = +-0: the default NaN
      {"-sNaN^0", NSNAN_PAYLOAD, P0, DNAN},
      {"qNaN^-0", QNAN, N0, DNAN},
      {"sNaN^0", SNAN, P0, DNAN},
      // y = -1: 1 / x
      {"(+0)^-1", P0, MONE, PINF},
      {"(-0)^-1", N0, MONE, NINF},
      {"(+inf)^-1", PINF, MONE, P0},
      {"(-inf)^-1", NINF, MONE, N0},
      {"4^-1", FOUR, MONE, QUARTER},
      {"3^-1", THREE, MONE, 0x3FD5555555555555},
      {"-sNaN^-1", NSNAN_PAYLOAD, MONE, 0xFFFC000000000123},
      // y NaN: the default NaN
      {"1^qNaN", ONE, QNAN, DNAN},
      {"1^sNaN", ONE, SNAN, DNAN},
      {"(-1)^qNaN", MONE, QNAN, DNAN},
      {"0^-qNaN", P0, DNAN, DNAN},
      {"inf^-sNaN", PINF, NSNAN_PAYLOAD, DNAN},
      {"NaN^NaN", PSNAN_PAYLOAD, NSNAN_PAYLOAD, DNAN},
      // x NaN, any other y: the default NaN
      {"sNaN^3", PSNAN_PAYLOAD, THREE, DNAN},
      {"sNaN^0.5", SNAN, HALF, DNAN},
      {"-qNaN^+inf", DNAN, PINF, DNAN},
      {"qNaN^-inf", QNAN, NINF, DNAN},
      {"qNaN^-2", QNAN, MTWO, DNAN},
      // +-1 to +-inf: 1
      {"1^+inf", ONE, PINF, ONE},
      {"1^-inf", ONE, NINF, ONE},
      {"(-1)^+inf", MONE, PINF, ONE},
      {"(-1)^-inf", MONE, NINF, ONE},
      // |x| > 1 to +inf: +inf; to -inf: +0
      {"(1 + 2^-52)^+inf", ABOVE1, PINF, PINF},
      {"-(1 + 2^-52)^+inf", 0xBFF0000000000001, PINF, PINF},
      {"(+inf)^+inf", PINF, PINF, PINF},
      {"(-inf)^+inf", NINF, PINF, PINF},
      {"(-2)^+inf", MTWO, PINF, PINF},
      {"2^-inf", TWO, NINF, P0},
      {"(-inf)^-inf", NINF, NINF, P0},
      {"(+inf)^-inf", PINF, NINF, P0},
      {"-(1 + 2^-52)^-inf", 0xBFF0000000000001, NINF, P0},
      // |x| < 1 to +inf: +0; to -inf: +inf
      {"(-0.5)^+inf", MHALF, PINF, P0},
      {"(+0)^+inf", P0, PINF, P0},
      {"(-0)^+inf", N0, PINF, P0},
      {"(1 - 2^-53)^+inf", BELOW1, PINF, P0},
      {"subnormal^+inf", TINY, PINF, P0},
      {"(1 - 2^-53)^-inf", BELOW1, NINF, PINF},
      {"(+0)^-inf", P0, NINF, PINF},
      {"(-0)^-inf", N0, NINF, PINF},
      {"(-0.5)^-inf", MHALF, NINF, PINF},
      // sign bit clear, y = 0.5: the square root
      {"2^0.5", TWO, HALF, 0x3FF6A09E667F3BCD},
      {"4^0.5", FOUR, HALF, TWO},
      {"(+0)^0.5", P0, HALF, P0},
      {"(+inf)^0.5", PINF, HALF, PINF},
      {"subnormal^0.5", TINY, HALF, 0x1E60000000000000},
      // +0
      {"(+0)^3", P0, THREE, P0},
      {"(+0)^0.25", P0, QUARTER, P0},
      {"(+0)^1e300", P0, BIG, P0},
      {"(+0)^2^-1074", P0, TINY, P0},
      {"(+0)^-3", P0, MTHREE, PINF},
      {"(+0)^-0.5", P0, MHALF, PINF},
      {"(+0)^-1e300", P0, MBIG, PINF},
      // -0
      {"(-0)^3", N0, THREE, N0},
      {"(-0)^(2^53 - 1)", N0, ODD53, N0},
      {"(-0)^4", N0, FOUR, P0},
      {"(-0)^0.5: not the square root", N0, HALF, P0},
      {"(-0)^2.5", N0, TWO_HALF, P0},
      {"(-0)^1e300", N0, BIG, P0},
      {"(-0)^2^53", N0, TWO53, P0},
      {"(-0)^-3", N0, MTHREE, NINF},
      {"(-0)^-(2^53 - 1)", N0, MODD53, NINF},
      {"(-0)^-2", N0, MTWO, PINF},
      {"(-0)^-0.5", N0, MHALF, PINF},
      {"(-0)^-2.5", N0, MTWO_HALF, PINF},
      {"(-0)^-1e300", N0, MBIG, PINF},
      // +inf
      {"(+inf)^0.25", PINF, QUARTER, PINF},
      {"(+inf)^3", PINF, THREE, PINF},
      {"(+inf)^2^-1074", PINF, TINY, PINF},
      {"(+inf)^-0.25", PINF, MQUARTER, P0},
      {"(+inf)^-3", PINF, MTHREE, P0},
      // -inf
      {"(-inf)^3", NINF, THREE, NINF},
      {"(-inf)^(2^53 - 1)", NINF, ODD53, NINF},
      {"(-inf)^4", NINF, FOUR, PINF},
      {"(-inf)^0.5: not the square root", NINF, HALF, PINF},
      {"(-inf)^2.5", NINF, TWO_HALF, PINF},
      {"(-inf)^-3", NINF, MTHREE, N0},
      {"(-inf)^-4", NINF, MFOUR, P0},
      {"(-inf)^-0.5", NINF, MHALF, P0},
      // +1: 1 for every y but NaN
      {"1^3", ONE, THREE, ONE},
      {"1^-0.25", ONE, MQUARTER, ONE},
      {"1^1e300", ONE, BIG, ONE},
      {"1^2^-1074", ONE, TINY, ONE},
      {"1^0.5", ONE, HALF, ONE},
      // -1
      {"(-1)^4", MONE, FOUR, ONE},
      {"(-1)^-4", MONE, MFOUR, ONE},
      {"(-1)^1e300: every |y| >= 2^53 is even", MONE, BIG, ONE},
      {"(-1)^2^53", MONE, TWO53, ONE},
      {"(-1)^3", MONE, THREE, MONE},
      {"(-1)^-3", MONE, MTHREE, MONE},
      {"(-1)^(2^53 - 1)", MONE, ODD53, MONE},
      {"(-1)^0.5", MONE, HALF, DNAN},
      {"(-1)^2.5", MONE, TWO_HALF, DNAN},
      {"(-1)^-0.25", MONE, MQUARTER, DNAN},
      {"(-1)^(1 + 2^-52)", MONE, ABOVE1, DNAN},
      // negative finite non-zero, not -1, to a finite non-integer: the default NaN
      {"(-2)^0.5", MTWO, HALF, DNAN},
      {"(-8)^third", 0xC020000000000000, 0x3FD5555555555555, DNAN},
      {"(-2^-1074)^0.5", MTINY, HALF, DNAN},
      {"(-1e300)^2.5", MBIG, TWO_HALF, DNAN},
      {"(-0.5)^-1.5", MHALF, 0xBFF8000000000000, DNAN},
      {"(-2)^(2^52 - 0.5)", MTWO, 0x432FFFFFFFFFFFFF, DNAN},
      {"(-2)^(1 + 2^-52)", MTWO, ABOVE1, DNAN},
  };
  expect_rows(std::begin(rows), std::end(rows));
}

// The integer class of y decides the sign of a negative base, for units bits
// in either word, and exponents beyond 2^31 either return at once or go to the
// near-1 series.
TEST(Power, NegativeBasesAndHugeExponents) {
  // For |y| with exponent e from 0 to 52, the units bit is fraction bit 52 - e. 2^21 + 1 has it at
  // bit 31, the top of the low word; 1023 has e = 9 and bit 43, in the high word; 2^52 + 1 has it
  // at bit 0. Odd and even neighbours are paired so that a misplaced parity test flips a sign. The
  // last two rows sit either side of a high-word change in x, 0x3FEFFFFF to 0x3FEFFFFE; both
  // results are about e^-2048, far below the subnormals, so both paths must give +0.
  const Row rows[] = {
      {"(-2)^1023", MTWO, 0x408FF80000000000, 0xFFE0000000000000},
      {"(-2)^1025", MTWO, 0x4090040000000000, NINF},
      {"(-2)^-1073: subnormal", MTWO, 0xC090C40000000000, 0x8000000000000002},
      {"(-2)^-1075", MTWO, 0xC090CC0000000000, N0},
      {"(-2)^1024: even", MTWO, 0x4090000000000000, PINF},
      {"(-3)^3", MTHREE, THREE, 0xC03B000000000000},
      {"(-3)^-2", MTHREE, MTWO, 0x3FBC71C71C71C71C},
      {"(-1.5)^(2^52 + 1): units bit in the low word", 0xBFF8000000000000, 0x4330000000000001, NINF},
      {"(-1.5)^(2^52 + 2)", 0xBFF8000000000000, 0x4330000000000002, PINF},
      {"-(1 + 2^-20)^(2^21 + 1): units bit at the top of the low word", 0xBFF0000100000000, 0x4140000080000000,
       0xC01D8E64B8D4E29B},
      {"-(1 + 2^-20)^(2^21 + 2)", 0xBFF0000100000000, 0x4140000100000000, 0x401D8E6691BB2E28},
      {"-(1 + 2^-40)^(2^41 + 1)", 0xBFF0000000001000, 0x4280000000000800, 0xC01D8E64B8D4DDAE},
      {"-(1 - 2^-31)^(2^31 - 1)", 0xBFEFFFFFFFC00000, 0x41DFFFFFFFC00000, 0xBFD78B5636447A8E},
      {"-(1 + 2^-50)^(2^51 + 1)", 0xBFF0000000000004, 0x4320000000000002, 0xC01D8E64B8D4DDAE},
      {"-(1 + 2^-52)^(2^52 - 1)", 0xBFF0000000000001, 0x432FFFFFFFFFFFFE, 0xC005BF0A8B145767},
      {"(-2)^2147483647", MTWO, 0x41DFFFFFFFC00000, NINF},
      {"(-2)^4294967297", MTWO, 0x41F0000000100000, NINF},
      {"(-0.5)^4294967297", MHALF, 0x41F0000000100000, N0},
      {"(-2)^-4294967297", MTWO, 0xC1F0000000100000, N0},
      {"(-0.5)^-4294967297", MHALF, 0xC1F0000000100000, NINF},
      {"(-2)^4294967296: even", MTWO, 0x41F0000000000000, PINF},
      {"-(1 + 2^-52)^(2^52 + 1): near-1 series keeps the sign", 0xBFF0000000000001, 0x4330000000000001,
       0xC005BF0A8B14576A},
      {"(1 + 2^-52)^2^53: near-1 series", ABOVE1, 0x4340000000000000, 0x401D8E64B8D4DDAC},
      {"1.0000001^2^40 overflows", 0x3FF000001AD7F29B, 0x4270000000000000, PINF},
      {"0.9999999^2^40 underflows", 0x3FEFFFFFCA501ACB, 0x4270000000000000, P0},
      {"2^1e20", TWO, 0x4415AF1D78B58C40, PINF},
      {"2^-1e20", TWO, 0xC415AF1D78B58C40, P0},
      {"0.5^1e20", HALF, 0x4415AF1D78B58C40, P0},
      {"0.5^-1e20", HALF, 0xC415AF1D78B58C40, PINF},
      {"(-2)^1e20", MTWO, 0x4415AF1D78B58C40, PINF},
      {"(1 - 2^-53)^1e20", BELOW1, 0x4415AF1D78B58C40, P0},
      {"(1 + 2^-52)^-1e20", ABOVE1, 0xC415AF1D78B58C40, P0},
      {"(1 - 2^-21)^2^32: just inside the near-1 band", 0x3FEFFFFF00000000, 0x41F0000000000000, P0},
      {"(1 - 2^-21 - 2^-53)^2^32: just outside it", 0x3FEFFFFEFFFFFFFF, 0x41F0000000000000, P0},
  };
  // Overflow and underflow must carry the sign too: (-2)^4294967297 is -inf and (-2)^-4294967297
  // is -0, while the even exponent 4294967296 gives +inf.
  expect_rows(std::begin(rows), std::end(rows));
}

// Here z is y * log2(x) rounded to a double. When z lands exactly on 1024 or -1075 it cannot
// decide the result by itself, so the rows pair operands whose unrounded products fall on opposite
// sides of the limit.
TEST(Power, CoreEdges) {
  // Example: the largest y below 1024 is 1024 - 2^-43, and 2^y is 2^1024 * (1 - ln2 * 2^-43). That
  // is about 710 steps of 2^-53 below 2^1024, hence 0x7FEFFFFFFFFFFD3A. At the low end, 2^-1075 is
  // exactly half the smallest subnormal and goes to the even neighbour, zero, while 2^-1074.5 is
  // about 0.71 of it and rounds up.
  const Row rows[] = {
      {"2^1024: z = 1024 and the margin fires", TWO, 0x4090000000000000, PINF},
      {"2^1023", TWO, 0x408FF80000000000, 0x7FE0000000000000},
      {"2^1023.9999999999999", TWO, 0x408FFFFFFFFFFFFF, 0x7FEFFFFFFFFFFD3A},
      {"z = 1024 rounded, true value above 1024 - margin", 0x4002D1E77AE6459A, 0x4089ED8D40B0CCBD, PINF},
      {"z = 1024 rounded, true value below 1024 - margin", 0x4007152814D89685, 0x4084EEAC7220FB87,
       0x7FEFFFFFFFFFFF3D},
      {"z = 1024 rounded, from a base below 1", 0x3FEDEE4C09D96C4B, 0xC0C4BD1189A1319D, 0x7FEFFFFFFFFFFEA9},
      {"2^-1074", TWO, 0xC090C80000000000, 0x0000000000000001},
      {"2^-1075: z = -1075 and p_l = 0", TWO, 0xC090CC0000000000, P0},
      {"z = -1075 rounded, true value above -1075", 0x4005BD5FBB686F68, 0xC0874ADA0EE7A7E9,
       0x0000000000000001},
      {"z = -1075 rounded, true value at or below -1075", 0x4005BD5FBB686F68, 0xC0874ADA0EE7A7EA, P0},
      {"2^-1074.5", TWO, 0xC090CA0000000000, 0x0000000000000001},
      {"2^-1022.5: subnormal through the scaling", TWO, 0xC08FF40000000000, 0x000B504F333F9DE6},
      {"10^308", 0x4024000000000000, 0x4073400000000000, 0x7FE1CCF385EBC8A0},
      {"10^309", 0x4024000000000000, 0x4073500000000000, PINF},
      {"10^-323", 0x4024000000000000, 0xC074300000000000, 0x0000000000000002},
      {"10^-324", 0x4024000000000000, 0xC074400000000000, P0},
      {"3^3", THREE, THREE, 0x403B000000000000},
      {"2^3", TWO, THREE, 0x4020000000000000},
      {"1.1^3", 0x3FF199999999999A, THREE, 0x3FF54BC6A7EF9DB4},
      {"e^1.5", 0x4005BF0A8B145769, 0x3FF8000000000000, 0x4011ED3FE64FC541},
      {"subnormal^0.25", TINY, QUARTER, 0x2F26A09E667F3BCC},
      {"subnormal^-0.25", TINY, MQUARTER, 0x50B6A09E667F3BCC},
  };
  // Expected bits are not always the correctly rounded ones: subnormal^0.25 is 2^-268.5, whose
  // nearest double ends in 3BCD, yet the row wants 3BCC. Recomputing the table with a more exact
  // library would therefore break it.
  expect_rows(std::begin(rows), std::end(rows));
}

// Decisions of the core's last stage at the exact boundaries, on chosen parts:
// with t1 = 1024 (or -1075) and y = 1 the sum z is the boundary itself and t2
// alone says which side the true product lies on.
TEST(PowExp2, OverflowAndUnderflowAtTheExactBoundaries) {
  // The margin below 1024 at which rounding reaches infinity. 2^(1024 - ovt) is 2^1024 * (1 -
  // 2^-54), halfway between the largest double, 2^1024 * (1 - 2^-53), and 2^1024.
  const double ovt = val(0x3C971547652B82FE);
  // With t2 = 0 the product is 1024 itself, inside the margin, so the result overflows.
  EXPECT_BITS(PINF, vesk::scalar_PowExp2(1.0, 1024.0, 0.0, 1.0));
  // The last argument carries the sign of the result and must reach the overflow, underflow and
  // finite returns alike.
  EXPECT_BITS(NINF, vesk::scalar_PowExp2(1.0, 1024.0, 0.0, -1.0));
  // 2^(1024 - 2 ovt) = 2^1024 (1 - 2^-53): the largest double.
  EXPECT_BITS(0x7FEFFFFFFFFFFFFF, vesk::scalar_PowExp2(1.0, 1024.0, -2.0 * ovt, 1.0));
  EXPECT_BITS(0xFFEFFFFFFFFFFFFF, vesk::scalar_PowExp2(1.0, 1024.0, -2.0 * ovt, -1.0));
  // Exactly half the smallest subnormal: the tie goes to zero.
  EXPECT_BITS(P0, vesk::scalar_PowExp2(1.0, -1075.0, 0.0, 1.0));
  // A t2 of -2^-60 is far too small to change the sum with -1075, yet the result must still be a
  // zero, here with its sign.
  EXPECT_BITS(N0, vesk::scalar_PowExp2(1.0, -1075.0, -0x1p-60, -1.0));
  // Just above half the smallest subnormal: rounds up to it.
  EXPECT_BITS(0x0000000000000001, vesk::scalar_PowExp2(1.0, -1075.0, 0x1p-40, 1.0));
  // 2^-40 is also lost when added to -1075, so t2 has to be looked at separately from z to get a
  // non-zero result.
  EXPECT_BITS(0x8000000000000001, vesk::scalar_PowExp2(1.0, -1075.0, 0x1p-40, -1.0));
}

// Powers of two, subnormals included, have the exact logarithm (k, 0).
TEST(PowLog2, PowersOfTwoAreExact) {
  // Covers all 2098 powers of two that a double can hold, from the smallest subnormal to 2^1023.
  for (int k = -1074; k <= 1023; ++k) {
    // A normal power of two is just its biased exponent: k = -1022 gives 1 << 52. Below that the
    // exponent field is zero and a single fraction bit holds the value, bit 0 for k = -1074 up to
    // bit 51 for k = -1023. The split at -1022 also keeps both shift counts and the biased
    // exponent in range.
    const uint64_t x = k >= -1022 ? static_cast<uint64_t>(k + 1023) << 52 : 1ull << (k + 1074);
    const vesk::Log2Parts<double> l = vesk::scalar_PowLog2(val(x));
    // For k = 0 the expected pattern is +0, so a logarithm of 1 that came out as -0 would fail.
    EXPECT_BITS(vesk_test::bits(static_cast<double>(k)), l.t1) << show(x);
    // The low part must be +0 as well; any rounding residue left by scaling a subnormal would show
    // here.
    EXPECT_BITS(P0, l.t2) << show(x);
  }
}

}  // namespace
