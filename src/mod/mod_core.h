// The steps of mod: x - n * y for the integer n that puts the result between
// zero and y.
//
// Two steps.  The exact remainder: the remainder of the significands is taken
// with integer arithmetic (see shifted_remainder.h), rebuilt with the exponent
// of y and the sign of x, and moved to the divisor's sign by one addition of y.
// The snapping step: a result whose quotient x / y is within a relative 2^-52
// of an integer becomes a zero with y's sign when y is not an integer, so that
// Mod(0.3, 0.1) is +0.0.  The one division x / y serves both: the snapping
// step needs it, and for an exponent gap up to 51 bits it gives the exact
// remainder its integer quotient to within one.  Normal operands with such a
// gap, the pairs of a column of ordinary data, take one straight path
// (mod_given_quotient); every other pair takes the general steps
// (remainder_given_quotient and snap_given_quotient).
//
// Internal linkage: mod.cpp instantiates the steps with the snapping step for
// vesk_scalar_Mod; the tests reach the exact remainder alone through them too.
#pragma once

#include <bit>
#include <cstdint>

#include "common/words.h"
#include "mod/mod.h"
#include "mod/shifted_remainder.h"

namespace vesk {

namespace {

constexpr uint64_t kSignBit = 0x8000000000000000;
constexpr uint64_t kImplicitBit = 0x0010000000000000;
constexpr uint64_t kFractionBits = 0x000FFFFFFFFFFFFF;
constexpr double max_finite = from_bits(0x7FEFFFFFFFFFFFFF);  // 1.7976931348623157e+308
constexpr double epsilon = from_bits(0x3CB0000000000000);     // 2.2204460492503131e-16, 2^-52
constexpr double two52 = from_bits(0x4330000000000000);       // 2^52

struct Significand {
  uint64_t m;  // in [2^52, 2^53)
  int32_t n;   // unbiased exponent, that of the normalised value for a subnormal
};

// The significand of a finite non-zero magnitude pattern a.
inline Significand significand_of(uint64_t a) {
  const int32_t e = static_cast<int32_t>(a >> 52);
  if (e != 0) return {kImplicitBit | (a & kFractionBits), e - 1023};
  const int32_t s = std::countl_zero(a) - 11;  // 1 to 52
  return {a << s, -1022 - s};
}

// The remainder r * 2^(ny - 52) (0 < r < 2^53) with the sign of x, plus y when
// the signs differ.
inline double finish_remainder(uint64_t r, int32_t ny, double x, double y) {
  const uint64_t sx = to_bits(x) & kSignBit;
  const int32_t s = std::countl_zero(r) - 11;  // normalise to [2^52, 2^53)
  r <<= s;
  ny -= s;
  uint64_t rb;
  if (ny >= -1022) {
    rb = sx | (static_cast<uint64_t>(ny + 1023) << 52) | (r - kImplicitBit);
  } else {
    // Subnormal: |x| and |y| are multiples of 2^-1074 and so is the remainder,
    // so the shift drops only zeros (ny >= -1074, a shift of at most 52).
    rb = sx | (r >> (-1022 - ny));
  }
  const double rem = from_bits(rb);
  return sx != (to_bits(y) & kSignBit) ? rem + y : rem;
}

// The exact remainder for |x| > |y| with an exponent gap above 51 bits: rare,
// so out of line, where it costs the common path no saved registers.
[[gnu::noinline]] double wide_remainder(double x, double y) {
  const Significand mx = significand_of(to_bits(x) & ~kSignBit);
  const Significand my = significand_of(to_bits(y) & ~kSignBit);
  const uint64_t r = scalar_ShiftedRemainder(mx.m, mx.n - my.n, my.m);
  if (r == 0) return from_bits(to_bits(y) & kSignBit);
  return finish_remainder(r, my.n, x, y);
}

// The exact remainder, given q = x / y.  With kSnapFollows, for the export: a
// zero with y's sign where the snapping step is known to return it, with no
// remainder formed.
template <bool kSnapFollows = false>
inline double remainder_given_quotient(double x, double y, double q) {
  const uint64_t ax = to_bits(x) & ~kSignBit;
  const uint64_t ay = to_bits(y) & ~kSignBit;
  const uint64_t sx = to_bits(x) & kSignBit;
  const uint64_t sy = to_bits(y) & kSignBit;
  const double zero_y = from_bits(sy);

  if (ay == 0) return ax == 0 ? y : x;                           // also an infinite or NaN x
  if (ax >= 0x7FF0000000000000 || y != y) return kDefaultNaN;
  if (ax < ay) {                                                 // also every finite x by an infinite y
    if (sx == sy) return x;
    return ax != 0 ? x + y : zero_y;
  }
  if (ax == ay) return zero_y;

  // |x| > |y|, both finite and non-zero.
  const Significand mx = significand_of(ax);
  const Significand my = significand_of(ay);
  const int32_t gap = mx.n - my.n;
  if (gap > kQuotientGapMax) {
    // A quotient of 2^52 or more (an infinite one too) is an integer, so for
    // a y that is not an integer the snapping step returns the zero with y's
    // sign, q being its own nearest integer, whatever the remainder (and a zero
    // remainder is that zero).
    if (kSnapFollows && clear_sign(q) >= two52 && !scalar_IsInteger(y)) return zero_y;
    return wide_remainder(x, y);
  }
  // 2^(gap - 1) < |q| < 2^(gap + 1): no overflow or underflow, so |q| is
  // m_x * 2^gap / m_y rounded once.
  const uint64_t r = scalar_ShiftedRemainderByQuotient(mx.m, gap, my.m, clear_sign(q));
  if (r == 0) return zero_y;
  return finish_remainder(r, my.n, x, y);
}

// Whether the snapping step's test holds for q = x / y at this distance from
// its nearest integer: distance <= |q| 2^-52.
inline bool within_tolerance(double q, double distance) {
  const double tolerance = clear_sign(q) * epsilon;
  return tolerance >= distance;
}

// The snapping step on the exact remainder o, given q = x / y.
inline double snap_given_quotient(double x, double y, double q, double o) {
  if (o == 0.0) return o;
  if (scalar_IsInteger(y)) return o;  // an integer, a zero or an infinity
  if (!(clear_sign(x) <= max_finite) || !(clear_sign(y) <= max_finite)) return o;
  const double nearest = scalar_RoundHalfAway(q);
  const double distance = clear_sign(q - nearest);
  // q = nearest also catches a quotient that overflowed: then q - nearest is a
  // NaN.
  if (within_tolerance(q, distance) || q == nearest) return from_bits(to_bits(y) & kSignBit);
  return o;
}

// Every pair, in the general steps: the zeros, subnormals, infinities and NaNs
// of either operand, and exponent gaps above 51 bits.  Out of line.
template <bool kSnap>
[[gnu::noinline]] double general_mod(double x, double y, double q) {
  const double o = remainder_given_quotient<kSnap>(x, y, q);
  return kSnap ? snap_given_quotient(x, y, q, o) : o;
}

// The exact remainder given q = x / y, followed by the snapping step with
// kSnap.  The common pairs, x and y normal with an exponent gap of at most 51
// bits (|x| <= |y| included), take one straight path whose only branches are
// taken rarely (an exact multiple, a subnormal result, a quotient near an
// integer); every other pair takes the general steps.
template <bool kSnap>
inline double mod_given_quotient(double x, double y, double q) {
  const uint64_t ax = to_bits(x) & ~kSignBit;
  const uint64_t ay = to_bits(y) & ~kSignBit;
  const int32_t ex = static_cast<int32_t>(ax >> 52);  // biased exponents
  const int32_t ey = static_cast<int32_t>(ay >> 52);
  const int32_t gap = ex - ey;
  const double zero_y = from_bits(to_bits(y) & kSignBit);
  // One test each for a zero, a subnormal, an infinity or a NaN, and the gap.
  if (static_cast<uint32_t>(ex - 1) >= 0x7FE || static_cast<uint32_t>(ey - 1) >= 0x7FE || gap > kQuotientGapMax) {
    // A quotient of 2^52 or more (an infinite one too) is an integer, so when
    // x is finite and y is not an integer (so finite, non-zero, not a NaN) the
    // snapping step returns the zero with y's sign, q being its own nearest
    // integer, whatever the remainder (and a zero remainder is that zero).  The
    // test is on q alone, so it serves subnormal operands too.
    if (kSnap && ex != 0x7FF && clear_sign(q) >= two52 && !scalar_IsInteger(y)) return zero_y;
    return general_mod<kSnap>(x, y, q);
  }

  // |x| = mx 2^(ex - 1075) and |y| = my 2^(ey - 1075).  For gap < 0, |x| < |y|
  // and r is mx, to be read with x's exponent: no branch on the sign of gap,
  // as half of a column of pairs with close exponents has |x| < |y|.
  const uint64_t mx = (ax & kFractionBits) | kImplicitBit;
  const uint64_t my = (ay & kFractionBits) | kImplicitBit;
  const double aq = clear_sign(q);  // below 2^52, or 2^52 itself rounded up
  uint64_t r = scalar_ShiftedRemainderByQuotient(mx, gap, my, aq);
  if (r == 0) return zero_y;

  // r 2^(base - 1075) with x's sign, normalised; base - z is its biased
  // exponent, or below 1 for a subnormal, which drops only zero bits as in
  // finish_remainder.
  const int32_t z = std::countl_zero(r) - 11;
  r <<= z;
  const int32_t biased = (ex < ey ? ex : ey) - z;
  const uint64_t magnitude = biased >= 1 ? r + (static_cast<uint64_t>(biased - 1) << 52) : r >> (1 - biased);
  const double rem = from_bits((to_bits(x) & kSignBit) | magnitude);
  // Plus y where the signs differ, plus +0 (which leaves the non-zero rem
  // unchanged) where they agree: the signs of a column are as good as random.
  const uint64_t differ = 0 - ((to_bits(x) ^ to_bits(y)) >> 63);
  const double o = rem + from_bits(to_bits(y) & differ);
  if (!kSnap) return o;

  // The snapping step.  o is non-zero, x and y finite.  The quotient's
  // distance to its nearest integer (ties away from zero) from its fraction
  // f = |q| - trunc(|q|), exact: f below 1/2 rounds down, at distance f; f from 1/2
  // rounds up, at distance 1 - f, exact too, and 1 - f rounded is at least
  // 1/2 when f is below it, so the smaller of the two is the distance.  It
  // equals scalar_RoundHalfAway's |q - nearest|, which is exact as well, and
  // q is finite, so q = nearest is that distance 0.
  const double f = aq - static_cast<double>(static_cast<int64_t>(aq));
  const double g = 1.0 - f;
  const double distance = g < f ? g : f;
  if (within_tolerance(q, distance) && !scalar_IsInteger(y)) return zero_y;
  return o;
}

}  // namespace

}  // namespace vesk
