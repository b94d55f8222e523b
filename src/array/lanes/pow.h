// x^y on lanes: the pairs of vesk_scalar_Power with |x| normal, finite and
// not 1, in the scalar code's order, in every lane.
//
// The common pairs (|y| below 4096 with a non-zero fraction field; x positive,
// or negative with y an integer) take the reductions of scalar_PowLog2 and
// scalar_PowExp2 and the core they share (explog/pow_core.h), in their order.
// The interval of the significand (around 1 or 1.5) is a mask that selects
// bp, dp_h and dp_l.  The nearest integer n of z = y log2 x, halves away from
// zero, is taken as floor(|zh| + 0.5) with the sign of z, zh being z with its
// low word cleared: the scalar code adds 0.5 on zh's high word and clears the
// bits below the units, which gives that integer (when the sum crosses into the
// next binade it lands below the next integer still), and |zh| + 0.5 is exact.
// A negative base with an integer exponent takes the same path on |x|, and
// s z with s = -1 for an odd exponent is z with its sign bit flipped; z beyond
// 1024 or -1075 gives s inf or s 0 (pow_beyond).
//
// A vector with any other pair is classed out of line (PowClasses): the
// exponents the scalar code answers first (2, 1, +-0, -1, 0.5), huge and
// infinite exponents, negative bases to non-integer powers and products z
// bounded beyond the overflow and underflow thresholds get their results by
// selects, and the general path runs only where a lane still needs it.  Rare
// lanes, for the scalar function: bases that are zeros, subnormals, +-1,
// infinities or NaNs; NaN exponents; |x| within 2^-20 of 1 with |y| from 2^31
// to 2^64; z exactly 1024 or -1075; results below the normal range.
#pragma once

#include "array/lanes/basic.h"
#include "array/lanes/exp.h"
#include "array/lanes/lane.h"
#include "explog/explog.h"
#include "explog/pow_core.h"

namespace vesk::lanes {

namespace explog_detail {

// The lanes that take the common path; *flip gets the sign bit where s = -1.
// Without kBoundY the bound on |y| is left to the caller.
template <class D, bool kBoundY = true>
[[gnu::always_inline]] inline I_of<D> pow_common_pairs(D x, D y, U_of<D>* flip_out) {
  using I = I_of<D>;
  using U = U_of<D>;
  constexpr uint64_t fraction = 0x000FFFFFFFFFFFFFu;
  // The common pair, as comparisons of values (NaNs compare false): |x|
  // normal, finite and not 1; |y| < 4096 with a non-zero fraction field;
  // x positive, or negative with y an integer.
  const D xa = magnitude(x);
  I plain = (xa >= splat_bits<D>(0x0010000000000000u)) & (xa <= splat_bits<D>(0x7FEFFFFFFFFFFFFFu)) &
            (xa != splat<D>(1.0)) & ~is_zero<D>(as_signed<D>(bits(y) & fraction));
  if constexpr (kBoundY) plain &= magnitude(y) < splat<D>(4096.0);
  I sign_ok = x > splat<D>(0.0);
  U flip = U{};  // the sign bit where s = -1
  const I negative_x = x < splat<D>(0.0);
  if (lane_signs(mask_of<D>(negative_x)) != 0) [[unlikely]] {
    // y an integer (|y| < 4096 in the common pair), odd when y / 2 (exact) is
    // not one.
    const D half = splat<D>(0.5) * y;
    const I integer = negative_x & (magnitude(y) < splat<D>(2147483648.0)) & (trunc_to_integral(y) == y);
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
// set (z below 1024 and above -1075 in magnitude, a normal result); *z_out
// gets z.
template <class D>
[[gnu::always_inline]] inline D pow_exp2(D y, D t1, D t2, U_of<D> flip, I_of<D>* computed, D* z_out) {
  using namespace vesk::pow_bounds;
  using I = I_of<D>;
  using U = U_of<D>;
  // 2^(y (t1 + t2)).
  const PowProduct<D> p = pow_product(y, t1, t2);
  const D z = p.z;
  const I beyond = (z >= high_word_bound<D>(kOverflowFrom)) |
                   (z <= -high_word_bound<D>(kUnderflowFrom));  // overflow or underflow

  // The nearest integer of z where the high word of |z| exceeds kRoundAbove.
  const D zh_abs = from_bits<D>(bits(z) & opaque_splat<U>(0x7FFFFFFF00000000u));
  const D e = zero_where<D>(zh_abs < high_word_bound<D>(kRoundAbove + 1),
                            copy_sign(trunc_to_integral(zh_abs + splat<D>(0.5)), z));
  const D f = pow_exp2_fraction(p.p_h - e, p.p_l);  // in [0.70, 1.42]

  // n into the exponent field; the 64-bit sum is below 2^52 exactly when the
  // scalar code's high word is at most 0x000FFFFF (subnormal or zero).
  const U result = bits(f) + integral_times_2_52(e);
  const I normal = high_half_greater<D>(as_signed<D>(result), 0xFFFFF);
  *computed = normal & ~beyond;
  *z_out = z;
  return from_bits<D>(result ^ flip);  // s z
}

// The lanes of pow_exp2's result r that are not computed: z above 1024 gives
// s inf and below -1075 s 0 (scalar_PowExp2's tests on the high and low
// words, made on the value).  Returns the lanes of rare left: z exactly 1024
// or -1075, results below the normal range.
template <class D>
[[gnu::always_inline]] inline unsigned pow_beyond_lanes(D z, U_of<D> flip, I_of<D> computed, D* r, unsigned rare) {
  const I_of<D> over = z > splat<D>(1024.0), under = z < splat<D>(-1075.0);
  D v = blend<D>(mask_of<D>(over), from_bits<D>(bits(splat_bits<D>(0x7FF0000000000000u)) ^ flip), *r);
  *r = blend<D>(mask_of<D>(under), from_bits<D>(flip), v);
  return rare & ~lane_signs(mask_of<D>(computed | over | under));
}

// log2 |x| then s 2^(y log2 |x|) for B vectors, in two passes (each pass's
// dependency chain is about half of pow's, so more of them overlap in the
// core): out[b], computed[b] and z[b] as pow_exp2 gives them.
template <class D, int B>
[[gnu::always_inline]] inline void pow_general(const D* x, const D* y, const U_of<D>* flip, D* out,
                                               I_of<D>* computed, D* z) {
  D t1[B], t2[B];
  for (int b = 0; b < B; ++b) {
    const Log2Parts<D> l = pow_log2(magnitude(x[b]));
    t1[b] = l.t1;
    t2[b] = l.t2;
  }
  for (int b = 0; b < B; ++b) out[b] = pow_exp2(y[b], t1[b], t2[b], flip[b], &computed[b], &z[b]);
}

// Lanes of v that are integers (an infinity counts as one): from 2^52 every
// binary64 is, below it |v| + 2^52 - 2^52 is |v| rounded to an integer.
// Masks here are unsigned (lane.h: SSE2 combines them with plain bit
// operations).
template <class D> inline U_of<D> integral(D v) {
  const D a = magnitude(v);
  const D two52 = splat<D>(4503599627370496.0);
  return mask_of<D>(a >= two52) | mask_of<D>(((a + two52) - two52) == a);
}

// The classes of a vector's pairs for |x| normal, finite and not 1 (x_plain),
// in the scalar code's order:
//  - y = 2, 1, +-0, -1: x x, x, 1, 1 / x; y = 0.5 with x > 0: sqrt x;
//  - y = +-inf, or |y| above kHugeAbove (from 2^31 + 2^11): +inf or +0, the
//    side of 1 that |x| lies on and the sign of y deciding, with the sign of s
//    (s = -1 for a negative x and an odd y); for |x| within 2^-20 of 1 and
//    |y| up to kHugerAbove the result is another number: left rare;
//  - a negative x with a y that is not an integer (a NaN too): the default NaN;
//  - every other pair through the general path with s: general.  Where
//    |y| |log2 x| exceeds 1200 for certain, z is beyond 1024 or -1075 and the
//    result s inf or s 0 by the signs of y and log2 x, with no general path.
//    log2 x lies from L = e + (m - 1) to L + 0.0861 (e the exponent of x, m
//    its significand; log2 m - (m - 1) is at most 0.0861 on [1, 2)), and z is
//    within a relative 2^-40 of y log2 x.
// result holds the results of the lanes in done; the lanes in general need
// the general path, which s gives the sign.
template <class D> struct PowClasses {
  D result;
  U_of<D> done, general, s;
};
template <class D> [[gnu::always_inline]] inline PowClasses<D> pow_classify(D x, D y) {
  using namespace vesk::pow_bounds;
  using U = U_of<D>;
  const D xa = magnitude(x), ya = magnitude(y);
  const D inf = splat_bits<D>(0x7FF0000000000000u);
  const U x_plain = mask_of<D>(xa >= splat_bits<D>(0x0010000000000000u)) &
                    mask_of<D>(xa <= splat_bits<D>(0x7FEFFFFFFFFFFFFFu)) & mask_of<D>(xa != splat<D>(1.0));
  const U negative_x = mask_of<D>(x < splat<D>(0.0));
  const U y_integral = integral(y);
  const U s = negative_x & y_integral & ~integral(splat<D>(0.5) * y) & 0x8000000000000000u;
  const U huge = mask_of<D>(ya >= high_word_bound<D>(kHugeAbove + 1));  // infinities too; NaNs fail
  const U invalid = negative_x & ~y_integral;  // a NaN y too
  const U candidate = mask_of<D>(ya < high_word_bound<D>(kHugeAbove + 1)) & ~invalid;

  // |y| |log2 x| above 1200 for certain.
  const U bx = bits(xa);
  const D e = from_bits<D>((bx >> 52) + opaque_splat<U>(0x4338000000000000u - 0x3FF)) -
              splat_bits<D>(0x4338000000000000u);
  const D low = e + (from_bits<D>((bx & opaque_splat<U>(0x000FFFFFFFFFFFFFu)) | opaque_splat<U>(0x3FF0000000000000u)) -
                     splat<D>(1.0));
  const U log_negative = mask_of<D>(low < splat<D>(0.0));
  const D least = blend<D>(log_negative, splat<D>(-0.0861) - low, low);  // of |log2 x|, or below 0
  const U bounded = candidate & mask_of<D>((ya * least) > splat<D>(1200.0));
  const U infinite = ~(log_negative ^ mask_of<D>(y < splat<D>(0.0)));
  D r = from_bits<D>((bits(inf) & infinite) ^ s);

  // Huge exponents and infinite ones.
  const U window = mask_of<D>(xa >= high_word_bound<D>(kNearOneFirst)) &
                   mask_of<D>(xa < high_word_bound<D>(kNearOneLast + 1));
  const U huge_infinite = ~(mask_of<D>(xa > splat<D>(1.0)) ^ mask_of<D>(y > splat<D>(0.0)));
  r = blend<D>(huge, from_bits<D>((bits(inf) & huge_infinite) ^ s), r);
  U done = bounded | (huge & ~(window & mask_of<D>(ya < high_word_bound<D>(kHugerAbove + 1))));

  // A negative base to a power that is not an integer, or a NaN one.
  r = blend<D>(invalid, splat<D>(kDefaultNaN), r);
  done |= invalid;

  // The exponents the scalar code answers first.
  constexpr uint64_t fraction = 0x000FFFFFFFFFFFFFu;
  U first = U{};
  if (any_lane(mask_of<D>(is_zero<D>(as_signed<D>(bits(y) & fraction))) & x_plain)) {
    const U two = mask_of<D>(y == splat<D>(2.0)), one = mask_of<D>(y == splat<D>(1.0));
    const U zero = mask_of<D>(y == splat<D>(0.0)), minus_one = mask_of<D>(y == splat<D>(-1.0));
    const U half = mask_of<D>(y == splat<D>(0.5)) & ~negative_x;
    D root;
    sqrt<D>(x, &root);
    r = blend<D>(half, root, r);
    r = blend<D>(minus_one, splat<D>(1.0) / x, r);
    r = blend<D>(zero, splat<D>(1.0), r);
    r = blend<D>(one, x, r);
    r = blend<D>(two, x * x, r);
    first = two | one | zero | minus_one | half;
  }
  return {r, (done | first) & x_plain, candidate & ~bounded & ~first & x_plain, s};
}

// The results of a classed vector, given the general path's (g, computed, z)
// where the general lanes need it.  Returns its rare lanes.
template <class D>
[[gnu::always_inline]] inline unsigned pow_finish(const PowClasses<D>& c, D g, I_of<D> computed, D z, D* out) {
  const unsigned all = (1u << lane_count<D>) - 1;
  unsigned rare = all;
  D r = c.result;
  if (any_lane(c.general)) {
    rare = pow_beyond_lanes(z, c.s, computed, &g, all) | ~lane_signs(c.general);
    r = blend<D>(c.general, g, r);
  }
  *out = r;
  return rare & ~lane_signs(c.done) & all;
}

// One vector with a pair other than the common one.
template <class D> [[gnu::noinline]] unsigned pow_other(D x, D y, D* out) {
  const PowClasses<D> c = pow_classify(x, y);
  D g = x, z = x;
  I_of<D> computed = I_of<D>{};
  if (any_lane(c.general)) pow_general<D, 1>(&x, &y, &c.s, &g, &computed, &z);
  return pow_finish(c, g, computed, z, out);
}

// B vectors, at least one with a pair other than the common one, given
// log2 |x| (t1, t2: pow_log2 takes every lane) or, without kHaveLog2, taking
// it where needed: 2^(y log2 |x|) with s for the vectors that have a lane
// needing it.
template <class D, int B, bool kHaveLog2>
[[gnu::noinline]] void pow_other_vectors(const D* x, const D* y, const D* t1, const D* t2, D* out, unsigned* rare) {
  constexpr unsigned all = (1u << lane_count<D>) - 1;
  for (int b = 0; b < B; ++b) {
    if constexpr (kHaveLog2) {  // a vector of common pairs (|y| < 4096 here) as in pow
      U_of<D> flip;
      if (lane_signs(mask_of<D>(pow_common_pairs<D, false>(x[b], y[b], &flip))) == all) {
        I_of<D> computed;
        D z;
        out[b] = pow_exp2(y[b], t1[b], t2[b], flip, &computed, &z);
        rare[b] = pow_beyond_lanes(z, flip, computed, &out[b], lane_signs(mask_of<D>(computed)) ^ all);
        continue;
      }
    }
    const PowClasses<D> c = pow_classify(x[b], y[b]);
    D g = x[b], z = x[b];
    I_of<D> computed = I_of<D>{};
    if (any_lane(c.general)) {
      if constexpr (kHaveLog2) {
        g = pow_exp2(y[b], t1[b], t2[b], c.s, &computed, &z);
      } else {
        const Log2Parts<D> l = pow_log2(magnitude(x[b]));
        g = pow_exp2(y[b], l.t1, l.t2, c.s, &computed, &z);
      }
    }
    rare[b] = pow_finish(c, g, computed, z, &out[b]);
  }
}

// The same for a vector of common pairs whose rare lanes (rare) come from
// pow_exp2 (z): s from x and y.  Returns the lanes left rare.
template <class D> [[gnu::noinline]] unsigned pow_beyond(D x, D y, D z, D* r, unsigned rare) {
  const U_of<D> s = mask_of<D>(x < splat<D>(0.0)) & ~integral(splat<D>(0.5) * y) & 0x8000000000000000u;
  return pow_beyond_lanes(z, s, I_of<D>{}, r, rare);
}

}  // namespace explog_detail

template <class D> [[gnu::always_inline]] inline unsigned pow(D x, D y, D* out) {
  using namespace explog_detail;
  U_of<D> flip;
  const I_of<D> plain = pow_common_pairs(x, y, &flip);
  if (lane_signs(mask_of<D>(plain)) != (1u << lane_count<D>) - 1) [[unlikely]] return pow_other(x, y, out);
  I_of<D> computed;
  D z;
  pow_general<D, 1>(&x, &y, &flip, out, &computed, &z);
  const unsigned rare = lane_signs(mask_of<D>(computed)) ^ ((1u << lane_count<D>) - 1);
  if (rare != 0) [[unlikely]] return pow_beyond(x, y, z, out, rare);
  return 0;
}

// The signed 16-bit parts of a and b, the greater of each: in the top part
// of each lane the sign, the exponent and 4 fraction bits, which order
// magnitudes (and put the NaNs and infinities above every finite value).
template <class D> inline U_of<D> max_of_16_bit_parts(U_of<D> a, U_of<D> b) {
  using U = U_of<D>;
#if defined(__AVX2__)
  if constexpr (lane_count<D> == 4)
    return __builtin_bit_cast(U, _mm256_max_epi16(__builtin_bit_cast(__m256i, a), __builtin_bit_cast(__m256i, b)));
#endif
#if defined(__SSE2__)
  if constexpr (lane_count<D> == 2)
    return __builtin_bit_cast(U, _mm_max_epi16(__builtin_bit_cast(__m128i, a), __builtin_bit_cast(__m128i, b)));
#endif
  typedef int16_t P __attribute__((vector_size(sizeof(U_of<D>))));
  const P pa = __builtin_bit_cast(P, a), pb = __builtin_bit_cast(P, b);
  return __builtin_bit_cast(U_of<D>, pa > pb ? pa : pb);
}

// pow_other_vectors on copies, so that only they are addressed out of line;
// z[b] = +0: pow_other_vectors leaves only lanes for the scalar function.
template <class D, int B, bool kHaveLog2>
[[gnu::always_inline]] inline void pow_other_block(const D* x, const D* y, const D* t1, const D* t2, D* out,
                                                   unsigned* rare, D* z) {
  D xs[B], ys[B], t1s[B], t2s[B], os[B];
  unsigned rs[B];
  for (int b = 0; b < B; ++b) {
    xs[b] = x[b];
    ys[b] = y[b];
    if constexpr (kHaveLog2) t1s[b] = t1[b], t2s[b] = t2[b];
  }
  explog_detail::pow_other_vectors<D, B, kHaveLog2>(xs, ys, t1s, t2s, os, rs);
  for (int b = 0; b < B; ++b) out[b] = os[b], rare[b] = rs[b], z[b] = D{};
}

// pow on B vectors at once: the common pairs' log2 |x| for every vector, then
// 2^(y log2 |x|) for every vector (pow_general); a block with any other pair
// through pow_other_vectors.  rare[b] is the mask of vector b's lanes not yet
// computed, and z[b] what pow_beyond takes for them (+0 where they are rare
// for the scalar function).
template <class D, int B>
[[gnu::always_inline]] inline void pow_vectors(const D* x, const D* y, D* out, unsigned* rare, D* z) {
  using namespace explog_detail;
  // |y| from 4096 (or a NaN) anywhere in the block: no log2 for it here.
  U_of<D> top = U_of<D>{};
  for (int b = 0; b < B; ++b) top = max_of_16_bit_parts<D>(top, bits(magnitude(y[b])));
  if (lane_signs(mask_of<D>(as_signed<D>(top >> 48) >= 0x40B0)) != 0) [[unlikely]] {  // 4096 = 0x40B0...
    pow_other_block<D, B, false>(x, y, nullptr, nullptr, out, rare, z);
    return;
  }
  D t1[B], t2[B];
  U_of<D> flip[B];
  U_of<D> all_plain = ~U_of<D>{};
  for (int b = 0; b < B; ++b) {
    all_plain &= mask_of<D>(pow_common_pairs<D, false>(x[b], y[b], &flip[b]));
    const Log2Parts<D> l = pow_log2(magnitude(x[b]));
    t1[b] = l.t1;
    t2[b] = l.t2;
  }
  if (lane_signs(all_plain) != (1u << lane_count<D>) - 1) [[unlikely]] {
    pow_other_block<D, B, true>(x, y, t1, t2, out, rare, z);
    return;
  }
  for (int b = 0; b < B; ++b) {
    I_of<D> computed;
    out[b] = pow_exp2(y[b], t1[b], t2[b], flip[b], &computed, &z[b]);
    rare[b] = lane_signs(mask_of<D>(computed)) ^ ((1u << lane_count<D>) - 1);
  }
}

// The same with the lanes beyond the range given their results: rare[b] is
// the mask pow returns for vector b.
template <class D, int B>
[[gnu::always_inline]] inline void pow_vectors(const D* x, const D* y, D* out, unsigned* rare) {
  D z[B];
  pow_vectors<D, B>(x, y, out, rare, z);
  for (int b = 0; b < B; ++b)
    if (rare[b] != 0) rare[b] = explog_detail::pow_beyond(x[b], y[b], z[b], &out[b], rare[b]);
}

}  // namespace vesk::lanes
