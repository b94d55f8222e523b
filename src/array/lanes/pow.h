// x^y on lanes: the common pairs of vesk_scalar_Power (|x| normal, not 1; y
// finite, |y| <= 2^31 or so, with a non-zero fraction field) through the
// reductions of scalar_PowLog2 and scalar_PowExp2 and the core they share
// (explog/pow_core.h), in their order, in every lane.
//
// The interval of the significand (around 1 or 1.5) is a mask that selects
// bp, dp_h and dp_l.  The nearest integer n of z = y log2 x, halves away from
// zero, is taken as floor(|zh| + 0.5) with the sign of z, zh being z with its
// low word cleared: the scalar code adds 0.5 on zh's high word and clears the
// bits below the units, which gives that integer (when the sum crosses into the
// next binade it lands below the next integer still), and |zh| + 0.5 is exact.
// A negative base with an integer exponent takes the same path on |x|, and
// s z with s = -1 for an odd exponent is z with its sign bit flipped.  Rare
// lanes: every other pair (the rules of the special pairs, negative bases with
// other exponents, subnormal bases, huge exponents), |z| at or beyond 1024 or
// 1075 (overflow and underflow), and results below the normal range.
#pragma once

#include "array/lanes/exp.h"
#include "array/lanes/explog_lane.h"
#include "array/lanes/lane.h"
#include "explog/explog.h"
#include "explog/pow_core.h"

namespace vesk::lanes {

namespace explog_detail {

// The lanes that take the common path; *flip gets the sign bit where s = -1.
template <class D> [[gnu::always_inline]] inline I_of<D> pow_common_pairs(D x, D y, U_of<D>* flip_out) {
  using I = I_of<D>;
  using U = U_of<D>;
  constexpr uint64_t fraction = 0x000FFFFFFFFFFFFFu;
  // The common pair, as comparisons of values (NaNs compare false): |x|
  // normal, finite and not 1; |y| < 2147485696 with a non-zero fraction field;
  // x positive, or negative with y an integer.
  const D xa = abs(x);
  I plain = (xa >= splat_bits<D>(0x0010000000000000u)) & (xa <= splat_bits<D>(0x7FEFFFFFFFFFFFFFu)) &
            (xa != splat<D>(1.0)) & (abs(y) < splat<D>(least_with_high_word(pow_bounds::kHugeAbove + 1))) &
            ~is_zero<D>(as_signed<D>(bits(y) & fraction));
  I sign_ok = x > splat<D>(0.0);
  U flip = U{};  // the sign bit where s = -1
  const I negative_x = x < splat<D>(0.0);
  if (lane_signs(mask_of<D>(negative_x)) != 0) [[unlikely]] {
    // y an integer below 2^31 in magnitude (beyond, the pair is rare), odd when
    // y / 2 (exact) is not one.
    const D half = splat<D>(0.5) * y;
    const I integer = negative_x & (abs(y) < splat<D>(2147483648.0)) & (trunc_to_integral(y) == y);
    sign_ok |= integer;
    flip = as_unsigned<D>(integer & (trunc_to_integral(half) != half)) & 0x8000000000000000u;
  }
  *flip_out = flip;
  return plain & sign_ok;
}

// log2 xa as t1 + t2 for xa positive, normal and finite: scalar_PowLog2's
// reduction, its branches as masks, then the core.
template <class D> [[gnu::always_inline]] inline Log2Parts<D> pow_log2(D xa) {
  using namespace vesk::pow_core;
  using I = I_of<D>;
  using U = U_of<D>;
  constexpr uint64_t fraction = 0x000FFFFFFFFFFFFFu;
  // The fields are below 2^52: signed comparisons serve.
  const U bx = bits(xa);
  const U frac_mask = opaque_splat<U>(fraction);
  const I j = as_signed<D>(bx & frac_mask);             // j in the high 20 bits
  const I above_sqrt3 = high_half_greater<D>(j, kAroundThreeHalvesLast);  // halved into [0.866, 1)
  const I k = ~above_sqrt3 & high_half_greater<D>(j, kAroundOneLast);      // around 1.5
  // n = (hx >> 20) - 0x3FF, plus 1 when halved, as a binary64 through the low
  // bits of 1.5 * 2^52; ax with the exponent of 1, or of 1/2 when halved.
  const D tn = from_bits<D>((bx >> 52) + opaque_splat<U>(0x4338000000000000u - 0x3FF) - as_unsigned<D>(above_sqrt3)) -
               splat_bits<D>(0x4338000000000000u);
  const U ax_bits = ((bx & frac_mask) | opaque_splat<U>(0x3FF0000000000000u)) + (as_unsigned<D>(above_sqrt3) << 52);
  const D ax = from_bits<D>(ax_bits);
  const U kb = as_unsigned<D>(k);
  const D b = from_bits<D>(bits(splat<D>(bp[0])) | (kb & (bits(splat<D>(bp[1])) ^ bits(splat<D>(bp[0])))));
  const D dph = from_bits<D>(kb & bits(splat<D>(dp_h[1])));  // dp_h[0] and dp_l[0] are +0
  const D dpl = from_bits<D>(kb & bits(splat<D>(dp_l[1])));
  // t_h: the high word ((ix >> 1) | kTHighOr) + kTHighAdd + (k << kTHighKShift), low word 0.
  const U ix_half = (ax_bits >> 1) & opaque_splat<U>(0xFFFFFFFF00000000u);
  const D t_h = from_bits<D>((ix_half | opaque_splat<U>(uint64_t{kTHighOr} << 32)) +
                             opaque_splat<U>(uint64_t{kTHighAdd} << 32) +
                             (kb & opaque_splat<U>(uint64_t{1} << (kTHighKShift + 32))));
  return pow_log2_reduced(ax, b, t_h, dph, dpl, tn);
}

// s 2^(y (t1 + t2)), s the sign bit in flip: scalar_PowExp2 where *computed is
// set (z below 1024 and above -1075 in magnitude, a normal result).
template <class D>
[[gnu::always_inline]] inline D pow_exp2(D y, D t1, D t2, U_of<D> flip, I_of<D>* computed) {
  using namespace vesk::pow_bounds;
  using I = I_of<D>;
  using U = U_of<D>;
  // 2^(y (t1 + t2)).
  const PowProduct<D> p = pow_product(y, t1, t2);
  const D z = p.z;
  const I beyond = (z >= splat<D>(least_with_high_word(kOverflowFrom))) |
                   (z <= -splat<D>(least_with_high_word(kUnderflowFrom)));  // overflow or underflow

  // The nearest integer of z where the high word of |z| exceeds kRoundAbove.
  const D zh_abs = from_bits<D>(bits(z) & opaque_splat<U>(0x7FFFFFFF00000000u));
  const D e = zero_where<D>(zh_abs < splat<D>(least_with_high_word(kRoundAbove + 1)),
                            copy_sign(trunc_to_integral(zh_abs + splat<D>(0.5)), z));
  const D f = pow_exp2_fraction(p.p_h - e, p.p_l);  // in [0.70, 1.42]

  // n into the exponent field; the 64-bit sum is below 2^52 exactly when the
  // scalar code's high word is at most 0x000FFFFF (subnormal or zero).
  const U result = bits(f) + integral_times_2_52(e);
  const I normal = high_half_greater<D>(as_signed<D>(result), 0xFFFFF);
  *computed = normal & ~beyond;
  return from_bits<D>(result ^ flip);  // s z
}

}  // namespace explog_detail

template <class D> [[gnu::always_inline]] inline unsigned pow(D x, D y, D* out) {
  using namespace explog_detail;
  U_of<D> flip;
  const I_of<D> plain = pow_common_pairs(x, y, &flip);
  const Log2Parts<D> l = pow_log2(abs(x));
  I_of<D> computed;
  *out = pow_exp2(y, l.t1, l.t2, flip, &computed);
  return lane_signs(mask_of<D>(plain & computed)) ^ ((1u << lane_count<D>) - 1);
}

// pow on B vectors at once, in two passes: log2 |x| for every vector, then
// 2^(y log2 |x|) for every vector.  The same operations as pow, lane by lane;
// each pass's dependency chain is about half of pow's, so more of them overlap
// in the core.  rare[b] is the mask pow returns for vector b.
template <class D, int B>
[[gnu::always_inline]] inline void pow_vectors(const D* x, const D* y, D* out, unsigned* rare) {
  using namespace explog_detail;
  D t1[B], t2[B];
  U_of<D> flip[B];
  I_of<D> plain[B];
  for (int b = 0; b < B; ++b) {
    plain[b] = pow_common_pairs(x[b], y[b], &flip[b]);
    const Log2Parts<D> l = pow_log2(abs(x[b]));
    t1[b] = l.t1;
    t2[b] = l.t2;
  }
  for (int b = 0; b < B; ++b) {
    I_of<D> computed;
    out[b] = pow_exp2(y[b], t1[b], t2[b], flip[b], &computed);
    rare[b] = lane_signs(mask_of<D>(plain[b] & computed)) ^ ((1u << lane_count<D>) - 1);
  }
}

}  // namespace vesk::lanes
