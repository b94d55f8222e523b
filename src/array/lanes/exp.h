// e^x on lanes: the operations of vesk_scalar_Exp, in its order, in every lane.
//
// The scalar routine's four ranges of |x| become one path: the reduction
// x = k ln2 + r with k = 0 below ln2/2 and k = +-1 up to 1.5 ln2 chosen per
// lane before t = k is formed, so that hi = x - ln2_hi t and lo = t ln2_lo are
// those ranges' hi and lo to the bit (x - (+-ln2_hi) is the scalar x -
// copy_sign(ln2_hi, x); x - 0 t is x).  With k = 0 the reconstruction
// 1 - ((lo - r c / (2 - c)) - hi) gives the unreduced 1 - ((r c / (c - 2)) - r):
// c - 2 is -(2 - c) exactly, so the quotients are negatives of each other and
// 0 - q - r equals -q - r for every q.  Below 2^-28 the result 1 + x is
// selected.  Rare lanes: |x| >= 709.78 or not finite (overflow, underflow and
// the NaN and infinity rules), and k < -1021 (a result at or below the normal
// range, scaled by 2^-1000).
#pragma once

#include "array/lanes/lane.h"
#include "explog/explog.h"

namespace vesk::lanes {

// c = r - r^2 (P1 + r^2 (P2 + ... + r^2 P5)), as vesk::exp_c.
template <class D> inline D exp_c(D r) {
  const D z = r * r;
  D q = z * splat<D>(P5);
  q = splat<D>(P4) + q;
  q = z * q;
  q = splat<D>(P3) + q;
  q = z * q;
  q = splat<D>(P2) + q;
  q = z * q;
  q = splat<D>(P1) + q;
  q = z * q;
  return r - q;
}

// The magnitude of m with the sign bit of s, on the bits.
template <class D> inline D copy_sign(D m, D s) {
  constexpr uint64_t sign_bit = 0x8000000000000000u;
  return from_bits<D>((bits(m) & ~sign_bit) | (bits(s) & sign_bit));
}

// The value whose high word is that of y plus k * 2^20 modulo 2^32, low word kept.
template <class D> inline D add_to_high_word(D y, I_of<D> k) {
  return from_bits<D>(bits(y) + (as_unsigned<D>(k) << 52));
}

template <class D> unsigned exp(D x, D* out) {
  using I = I_of<D>;
  const I ix = abs_high_word(x);

  // k from the general reduction, then the small ranges' own k.
  const D h = copy_sign(splat<D>(0.5), x);
  I k = trunc_to_int((splat<D>(inv_ln2) * x) + h);
  const I one_or_minus_one = select_int<I>(sign_mask(x), I{} - 1, I{} + 1);
  k = select_int<I>(ix > 0x3FF0A2B1, k, select_int<I>(ix > 0x3FD62E42, one_or_minus_one, I{}));
  const D t = to_double<D>(k);
  const D hi = x - (splat<D>(ln2_hi) * t);
  const D lo = t * splat<D>(ln2_lo);

  const D r = hi - lo;
  const D c = exp_c(r);
  const D y = splat<D>(1.0) - ((lo - ((r * c) / (splat<D>(2.0) - c))) - hi);
  const D scaled = add_to_high_word(y, k);
  *out = select<D>(ix > 0x3E2FFFFF, scaled, splat<D>(1.0) + x);
  return lane_bits((ix > 0x40862E41) | (k < -1021));
}

}  // namespace vesk::lanes
