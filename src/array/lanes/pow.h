// x^y on lanes: the common pair of vesk_scalar_Power (x positive, normal, not
// 1; y finite, |y| <= 2^31 or so, with a non-zero fraction field) through the
// operations of scalar_PowLog2 and scalar_PowExp2, in their order, in every
// lane.
//
// The interval of the significand (around 1 or 1.5) is a mask that selects
// bp, dp_h and dp_l.  The nearest integer n of z = y log2 x, halves away from
// zero, is taken as floor(|zh| + 0.5) with the sign of z, zh being z with its
// low word cleared: the scalar code adds 0.5 on zh's high word and clears the
// bits below the units, which gives that integer (when the sum crosses into the
// next binade it lands below the next integer still), and |zh| + 0.5 is exact.
// The sign s is +1 on the common pair, and s z is z.  Rare lanes: every other
// pair (the rules of the special pairs, negative and subnormal bases, huge
// exponents), |z| at or beyond 1024 or 1075 (overflow and underflow), and
// results below the normal range.
#pragma once

#include "array/lanes/exp.h"
#include "array/lanes/lane.h"
#include "explog/explog.h"
#include "explog/pow_core.h"

namespace vesk::lanes {

template <class D> inline D clear_low_word(D x) { return with_low_word_zero(x); }

template <class D> [[gnu::always_inline]] inline unsigned pow(D x, D y, D* out) {
  using namespace vesk::pow_core;
  using I = I_of<D>;
  const I hx = as_signed<D>(bits(x) >> 32);
  const I iy = abs_high_word(y);
  const I x_plain = (hx >= 0x00100000) & (hx <= 0x7FEFFFFF) & (as_signed<D>(bits(x)) != 0x3FF0000000000000);
  const I y_plain = (iy <= 0x41E00000) & (as_signed<D>(bits(y) & 0x000FFFFFFFFFFFFFu) != 0);
  I rare = ~(x_plain & y_plain);

  // log2 x as t1 + t2.
  const I j = hx & 0x000FFFFF;
  const I above_sqrt3 = j > 0xBB679;                 // halved into [0.866, 1)
  const I k = (j > 0x3988E) & ~above_sqrt3;          // around 1.5
  const I n = (as_signed<D>(as_unsigned<D>(hx) >> 20) - 0x3FF) - above_sqrt3;
  const I ix = (j | 0x3FF00000) + (above_sqrt3 & -0x00100000);
  const D ax = from_bits<D>((as_unsigned<D>(ix) << 32) | (bits(x) & 0xFFFFFFFFu));
  const D b = select<D>(k, splat<D>(bp[1]), splat<D>(bp[0]));
  const D dph = select<D>(k, splat<D>(dp_h[1]), splat<D>(dp_h[0]));
  const D dpl = select<D>(k, splat<D>(dp_l[1]), splat<D>(dp_l[0]));

  D u = ax - b;
  D v = splat<D>(1.0) / (ax + b);
  const D ss = u * v;
  const D s_h = clear_low_word(ss);
  D t_h = from_bits<D>(as_unsigned<D>(((as_signed<D>(as_unsigned<D>(ix) >> 1) | 0x20000000) + 0x00080000) + ((k & 1) << 18)) << 32);
  D t_l = ax - (t_h - b);
  const D s_l = v * ((u - (s_h * t_h)) - (s_h * t_l));

  D s2 = ss * ss;
  D r = (s2 * s2) *
        (splat<D>(L1) +
         s2 * (splat<D>(L2) + s2 * (splat<D>(L3) + s2 * (splat<D>(L4) + s2 * (splat<D>(L5) + s2 * splat<D>(L6))))));
  r = r + (s_l * (s_h + ss));
  s2 = s_h * s_h;
  t_h = clear_low_word((splat<D>(3.0) + s2) + r);
  t_l = r - ((t_h - splat<D>(3.0)) - s2);

  u = s_h * t_h;
  v = (s_l * t_h) + (t_l * ss);
  const D p_h0 = clear_low_word(u + v);
  const D p_l0 = v - (p_h0 - u);
  const D z_h = splat<D>(cp_h) * p_h0;  // exact
  const D z_l = ((splat<D>(cp_l) * p_h0) + (p_l0 * splat<D>(cp))) + dpl;

  const D tn = to_double<D>(n);
  const D t1 = clear_low_word(((z_h + z_l) + dph) + tn);
  const D t2 = z_l - (((t1 - tn) - dph) - z_h);

  // 2^(y (t1 + t2)).
  const D y1 = clear_low_word(y);
  const D p_l = ((y - y1) * t1) + (y * t2);
  D p_h = y1 * t1;
  D z = p_l + p_h;
  const I a = abs_high_word(z);
  const I negative = sign_mask(z);
  rare |= ((a > 0x408FFFFF) & ~negative) | (a > 0x4090CBFF);  // z >= 1024 or z <= -1075

  const D zh_abs = from_bits<D>(bits(z) & 0x7FFFFFFF00000000u);
  const I m = trunc_to_int(zh_abs + splat<D>(0.5));
  const I e = (a > 0x3FE00000) & select_int<I>(negative, I{} - m, m);  // |z| > 0.5: z's nearest integer
  p_h = p_h - to_double<D>(e);

  const D t = clear_low_word(p_l + p_h);
  u = t * splat<D>(lg2_h);  // exact
  v = ((p_l - (t - p_h)) * splat<D>(lg2)) + (t * splat<D>(lg2_l));
  z = u + v;
  const D w = v - (z - u);
  const D c = exp_c(z);
  const D q = ((z * c) / (c - splat<D>(2.0))) - (w + (z * w));
  z = splat<D>(1.0) - (q - z);  // in [0.70, 1.42]

  rare |= (as_signed<D>(bits(z) >> 32) + as_signed<D>(as_unsigned<D>(e) << 20)) <= 0x000FFFFF;  // subnormal or zero
  *out = add_to_high_word(z, e);
  return mask_bits<D>(rare);
}

}  // namespace vesk::lanes
