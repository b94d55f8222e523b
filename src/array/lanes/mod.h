// The lane kernel of mod: the modulus with the divisor's sign, exact, then
// the snap to a zero of y's sign when x / y lies within a relative 2^-52 of
// an integer and y is not an integer.
//
// The common lanes: |x| below 2^1023, y normal and below 2^996, and
// |q| = |x / y| below 2^51.  There R = |x| mod |y| is found in binary64
// without a fused operation, and no product overflows:
//  - k = floor |q| is floor(|x| / |y|) or one more (|q| is the quotient
//    rounded, and integers below 2^52 are binary64 values);
//  - k |y| = p + e exactly (Dekker's product: |y| and k split in 26-bit
//    halves; every partial product is a multiple of ulp |y|, so none
//    underflows, |y| < 2^996 keeps the split from overflowing, and
//    k |y| <= |q| |y| <= |x| (1 + 2^-52) with halves at most 2^-26 above
//    k and |y| keeps every partial product below 2^1023 (1 + 2^-24));
//  - |x| - p is exact (p lies within [|x| / 2, 2 |x|] for k >= 1, and p = 0
//    for k = 0), and so is (|x| - p) - e, since |x| - k |y| is a multiple of
//    ulp |y| below 2 |y| in magnitude; adding |y| when it is negative (k one
//    too many) is exact for the same reason.
// R is then the scalar routine's exact remainder, and the rest (a zero of
// y's sign for R = 0, the sign of x, the addition of y when the signs
// differ, the snap) is the scalar routine's own operations on the same
// values.  A vector with any other lane goes, out of line, to mod_other:
// there a finite x with |q| of 2^52 or more (an infinite q too) and a y that
// is not an integer gives the zero with y's sign, as the snap does in the
// scalar routine whatever the remainder (q is then its own nearest integer).
// Every other lane is rare: among them the x of magnitude 2^1023 and up,
// where k |y| and kh yh could round to an infinity.
#pragma once

#include <cstdint>

#include "array/lanes/basic.h"
#include "array/lanes/lane.h"

namespace vesk::lanes {

namespace mod_detail {

// floor |q| + (1 if the fraction of |q| is at least 1/2), with q's sign: q
// rounded to the nearest integer, ties away from zero, for |q| < 2^52.  The
// fraction |q| - floor |q| is exact, so the comparison with 1/2 is too (an
// addition of 1/2 to |q| could round).
template <class D>
inline D round_half_away(D q) {
  const U_of<D> sign = bits(q) & 0x8000000000000000u;
  const D a = from_bits<D>(bits(q) & 0x7FFFFFFFFFFFFFFFu);
  D n;
  floor<D>(a, &n);
  n = n + select((a - n) >= splat<D>(0.5), splat<D>(1.0), splat<D>(0.0));
  return from_bits<D>(bits(n) | sign);
}

// a = hi + lo with hi of 26 significant bits (Veltkamp's split).
template <class D>
inline void split(D a, D* hi, D* lo) {
  const D c = splat<D>(134217729.0) * a;  // 2^27 + 1
  *hi = c - (c - a);
  *lo = a - *hi;
}

// The lanes of a finite x, |q| of 2^52 or more (an infinite q too) and a y
// that is not an integer, a zero or an infinity (fy = floor |y| differs from
// |y|; a NaN y gives a NaN q).
template <class D>
inline I_of<D> wide_quotient(D ax, D ay, D aq) {
  D fy;
  floor<D>(ay, &fy);
  return both<D>(both<D>(ax <= splat_bits<D>(0x7FEFFFFFFFFFFFFFu), aq >= splat_bits<D>(0x4330000000000000u)), fy != ay);
}

}  // namespace mod_detail

// x mod y in every lane where common (below) holds.
template <class D>
[[gnu::always_inline]] inline D mod_lanes(D x, D y, D q) {
  using mod_detail::round_half_away;
  using mod_detail::split;
  const U_of<D> magnitude = bits(splat_bits<D>(0x7FFFFFFFFFFFFFFFu));
  const U_of<D> sign_bit = ~magnitude;
  const D ax = from_bits<D>(bits(x) & magnitude);
  const D ay = from_bits<D>(bits(y) & magnitude);
  const U_of<D> sx = bits(x) & sign_bit, sy = bits(y) & sign_bit;
  const D zero_y = from_bits<D>(sy);

  const D aq = from_bits<D>(bits(q) & magnitude);

  // R = |x| mod |y|, exactly.
  D k;
  floor<D>(aq, &k);
  const D p = k * ay;
  D kh, kl, yh, yl;
  split<D>(k, &kh, &kl);
  split<D>(ay, &yh, &yl);
  const D e = (((kh * yh) - p) + (kh * yl) + (kl * yh)) + (kl * yl);
  D r = (ax - p) - e;
  r = select(r < splat<D>(0.0), r + ay, r);

  // The remainder with the divisor's sign.
  const D rem = from_bits<D>(bits(r) | sx);
  D o = select(sign_mask<D>(from_bits<D>(sx ^ sy)), rem + y, rem);
  o = select(r == splat<D>(0.0), zero_y, o);

  // The snap, for a non-zero o and a y that is not an integer.
  D fy;
  floor<D>(ay, &fy);
  const D n = round_half_away<D>(q);
  const D d = from_bits<D>(bits(q - n) & magnitude);
  const D t = aq * splat_bits<D>(0x3CB0000000000000u);  // 2^-52
  const I_of<D> snap = both<D>(both<D>(o != splat<D>(0.0), fy != ay), either<D>(t >= d, q == n));
  return select(snap, zero_y, o);
}

// A vector with a lane that is not common: the zero with y's sign where
// mod_detail::wide_quotient holds, as the snap gives it in the scalar routine
// whatever the remainder (q is then its own nearest integer).
// *rare gets the lanes left for the scalar function: those neither in common
// (the common lanes' bits) nor zeros of y's sign.
template <class D>
[[gnu::noinline, gnu::cold]] D mod_other(D x, D y, D q, unsigned common, unsigned* rare) {
  const U_of<D> magnitude = bits(splat_bits<D>(0x7FFFFFFFFFFFFFFFu));
  const I_of<D> wide = mod_detail::wide_quotient(from_bits<D>(bits(x) & magnitude), from_bits<D>(bits(y) & magnitude),
                                                 from_bits<D>(bits(q) & magnitude));
  const unsigned wide_lanes = lane_signs(wide);
  *rare = ~(common | wide_lanes) & ((1u << lane_count<D>) - 1);
  const D zero_y = from_bits<D>(bits(y) & ~magnitude);
  if (wide_lanes == (1u << lane_count<D>) - 1) return zero_y;
  return select(wide, zero_y, mod_lanes(x, y, q));
}

template <class D>
inline unsigned mod(D x, D y, D* out) {
  const U_of<D> magnitude = bits(splat_bits<D>(0x7FFFFFFFFFFFFFFFu));
  const D ax = from_bits<D>(bits(x) & magnitude);
  const D ay = from_bits<D>(bits(y) & magnitude);
  const D q = x / y;
  const D aq = from_bits<D>(bits(q) & magnitude);
  const I_of<D> common = both<D>(both<D>(ax < splat_bits<D>(0x7FE0000000000000u), ay >= splat_bits<D>(0x0010000000000000u)),
                                 both<D>(ay < splat_bits<D>(0x7E30000000000000u), aq < splat_bits<D>(0x4320000000000000u)));
  const unsigned common_lanes = lane_signs(common);
  if (common_lanes != (1u << lane_count<D>) - 1) [[unlikely]] {
    unsigned rare;
    *out = mod_other(x, y, q, common_lanes, &rare);
    return rare;
  }
  *out = mod_lanes(x, y, q);
  return 0;
}

}  // namespace vesk::lanes
