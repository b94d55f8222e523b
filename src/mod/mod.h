// The modulus with the divisor's sign: the widest exponent gap of its straight
// path, and the two word routines of the snapping step that follows its exact
// remainder (a zero with the sign of y when y is a finite non-integer and
// x / y lies within a relative 2^-52 of an integer).
#pragma once

#include <cstdint>

#include "common/words.h"

namespace vesk {

// The widest exponent gap of |x| over |y| (their unbiased exponents' difference)
// for which the quotient x / y, then below 2^52, gives the exact remainder its
// integer quotient to within one; wider gaps take the general steps.
inline constexpr int32_t kQuotientGapMax = 51;

// q rounded to the nearest integer, ties away from zero, on its bits: |q| below
// 1/2 gives the zero with q's sign, 1/2 up to 1 gives +-1, and for an unbiased
// exponent j0 from 0 to 51 adding half a unit of the lowest integer bit and
// clearing the fraction bits rounds the magnitude (a carry may raise the
// exponent) and leaves an integer unchanged.  From 2^52 on, q itself.
inline double scalar_RoundHalfAway(double q) {
  const uint64_t b = to_bits(q);
  const int32_t j0 = static_cast<int32_t>((b >> 52) & 0x7FF) - 1023;
  if (j0 < 0) return from_bits((b & 0x8000000000000000) | (j0 == -1 ? 0x3FF0000000000000 : 0));
  if (j0 > 51) return q;  // an integer, an infinity or a NaN
  const uint64_t fraction = 0x000FFFFFFFFFFFFF >> j0;
  return from_bits((b + (uint64_t{1} << (51 - j0))) & ~fraction);
}

// Whether scalar_Floor(y) = y, that is y is an integer, a zero or an infinity
// (never a NaN), told from the bits: from 2^52 on every finite value is an
// integer, below 1 only the zeros are, and in between the fraction bits below
// the binary point must be clear.
inline bool scalar_IsInteger(double y) {
  const uint64_t a = to_bits(y) & 0x7FFFFFFFFFFFFFFF;
  const int32_t e = static_cast<int32_t>(a >> 52) - 1023;
  if (e >= 52) return a <= 0x7FF0000000000000;
  if (e < 0) return a == 0;
  return (a & (0x000FFFFFFFFFFFFF >> e)) == 0;
}

}  // namespace vesk
