// Mod: x - n * y for the integer n that puts the result between zero and y.
//
// Phase A is exact: the remainder of the significands is taken with integer
// arithmetic (see shifted_remainder.h), rebuilt with the exponent of y and the
// sign of x, and moved to the divisor's sign by one addition of y.  Phase B
// snaps to zero the results whose quotient x / y is within a relative 2^-52 of
// an integer when y is not an integer, so that Mod(0.3, 0.1) is +0.0.
#include "mod/mod.h"

#include <bit>
#include <cstdint>

#include "common/common.h"
#include "common/words.h"
#include "mod/shifted_remainder.h"
#include "vesk.h"

namespace vesk {

namespace {

constexpr uint64_t kSignBit = 0x8000000000000000;
constexpr uint64_t kImplicitBit = 0x0010000000000000;
constexpr uint64_t kFractionBits = 0x000FFFFFFFFFFFFF;
constexpr double max_finite = from_bits(0x7FEFFFFFFFFFFFFF);  // 1.7976931348623157e+308
constexpr double epsilon = from_bits(0x3CB0000000000000);     // 2.2204460492503131e-16, 2^-52

struct Significand {
  uint64_t m;  // in [2^52, 2^53)
  int32_t n;   // unbiased exponent, that of the normalised value for a subnormal
};

// |v| for a finite non-zero magnitude pattern a.
Significand significand_of(uint64_t a) {
  const int32_t e = static_cast<int32_t>(a >> 52);
  if (e != 0) return {kImplicitBit | (a & kFractionBits), e - 1023};
  const int32_t s = std::countl_zero(a) - 11;  // 1 to 52
  return {a << s, -1022 - s};
}

// q rounded to the nearest integer, ties away from zero, on its words.
double round_half_away(double q) {
  const uint32_t hq = static_cast<uint32_t>(high_word(q));
  const uint32_t lq = low_word(q);
  const int32_t j0 = static_cast<int32_t>((hq >> 20) & 0x7FF) - 1023;
  if (j0 < 0) return from_words((hq & 0x80000000u) | (j0 == -1 ? 0x3FF00000u : 0u), 0);
  if (j0 <= 19) {
    const uint32_t i = 0x000FFFFFu >> j0;
    if (((hq & i) | lq) == 0) return q;
    return from_words((hq + (0x00080000u >> j0)) & ~i, 0);
  }
  if (j0 > 51) return q;  // an integer or an infinity
  const uint32_t i = 0xFFFFFFFFu >> (j0 - 20);
  if ((lq & i) == 0) return q;
  const uint32_t j = lq + (1u << (51 - j0));
  return from_words(j < lq ? hq + 1 : hq, j & ~i);  // a carry goes into the high word
}

}  // namespace

double scalar_ModRemainder(double x, double y) {
  const uint64_t bx = to_bits(x);
  const uint64_t by = to_bits(y);
  const uint64_t ax = bx & ~kSignBit;
  const uint64_t ay = by & ~kSignBit;
  const uint64_t sx = bx & kSignBit;
  const uint64_t sy = by & kSignBit;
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
  Significand my = significand_of(ay);
  uint64_t r = scalar_ShiftedRemainder(mx.m, mx.n - my.n, my.m);
  if (r == 0) return zero_y;

  const int32_t s = std::countl_zero(r) - 11;  // normalise to [2^52, 2^53)
  r <<= s;
  my.n -= s;
  uint64_t rb;
  if (my.n >= -1022) {
    rb = sx | (static_cast<uint64_t>(my.n + 1023) << 52) | (r - kImplicitBit);
  } else {
    // Subnormal: |x| and |y| are multiples of 2^-1074 and so is the remainder,
    // so the shift drops only zeros (my.n >= -1074, a shift of at most 52).
    rb = sx | (r >> (-1022 - my.n));
  }
  const double rem = from_bits(rb);
  return sx != sy ? rem + y : rem;
}

double scalar_ModSnap(double x, double y, double o) {
  if (o == 0.0) return o;
  if (scalar_Floor(y) == y) return o;  // an integer, a zero or an infinity; never a NaN
  if (!(clear_sign(x) <= max_finite) || !(clear_sign(y) <= max_finite)) return o;
  const double q = x / y;
  const double n = round_half_away(q);
  const double d = clear_sign(q - n);
  const double t = clear_sign(q) * epsilon;
  // q = n also catches a quotient that overflowed: then q - n is a NaN.
  if (t >= d || q == n) return from_bits(to_bits(y) & kSignBit);
  return o;
}

}  // namespace vesk

extern "C" double vesk_scalar_Mod(double x, double y) {
  return vesk::scalar_ModSnap(x, y, vesk::scalar_ModRemainder(x, y));
}
