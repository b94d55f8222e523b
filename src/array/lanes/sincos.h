// Sine and cosine over lanes: in every lane the operations of vesk_scalar_Sin,
// vesk_scalar_Cos and vesk_scalar_SinCos (src/trig/sincos.cpp, with the
// reduction of trig/trig.h and the kernels of trig/kernels.h), in their order,
// the branches replaced by masks.
//
// Every lane works on |x| and takes the sign of x at the end, as the scalar
// exports do from kReducedFrom on; below it the scalar code runs the kernels
// on x itself, which gives the same bits, since the sine kernel is odd and
// the cosine kernel even in every rounded step.  So each lane gets n and y0 + y1 from one
// of three ranges:
//   |x| < kReducedFrom   n = 0, y0 = |x|, y1 = 0 (the sine kernel without its
//                        tail, as the scalar code calls it there);
//   .. 3pi/4             n = 1, one subtraction of pi/2 in two or three parts;
//   3pi/4 .. 1647100     n = |x| 2/pi rounded, the first stage of 33 bits of
//                        pi/2; the second and third stages run, with masks,
//                        only when some lane of the vector needs them.
// The two reductions are one sequence of steps: the small range's are the
// medium range's with n = 1 (see reduce below).
// Both kernels run on every lane, and n picks between them and the sign, as in
// the scalar table (n & 3: sine KS, KC, -KS, -KC; cosine KC, -KS, -KC, KS).
// The cosine kernel always takes its tail term x y: with y = 0 that term is a
// zero, and z r - 0 is z r, the bits of the tail-free kernel used below
// kReducedFrom.
//
// The masks all come from binary64 comparisons (SSE2 has no 64-bit integer
// comparison) and are combined as unsigned lanes (lane.h).  Rare lanes, returned in the mask: |x| >= 1647100 (the
// multi-precision reduction), infinities and NaNs; the kernels' huge forms
// (kHuge), for the vectors with rare lanes, reduce the lanes from 1647100 on
// by reduce_huge.h and return only the lanes it leaves to the scalar export.
#pragma once

#include <cstdint>

#include "array/lanes/lane.h"
#include "array/lanes/reduce_huge.h"
#include "trig/constants.h"
#include "trig/kernels.h"
#include "trig/trig.h"

namespace vesk::lanes {

namespace trig_detail {

using vesk::kReducedFrom;
using vesk::kHalfPiMultiplesHigh;

using vesk::kHalfPi;

// The lanes compute the high word of m pi/2 as that of the product m * kHalfPi,
// rounded: for every m below 32 it is the table's.
constexpr bool products_give_the_table() {
  for (int m = 1; m < vesk::reduce::kLossTestedFrom; ++m) {
    if (vesk::high_word(static_cast<double>(m) * kHalfPi) != kHalfPiMultiplesHigh[m - 1]) return false;
  }
  return true;
}
static_assert(products_give_the_table());

// sin(x + y) (scalar_KernelSin) on the sine core of trig/kernels.h; lanes of
// `no_tail` take iy = 0, the others iy = 1.  With kTail false every lane
// takes iy = 0.
template <bool kTail, class D>
[[gnu::always_inline]] inline D kernel_sin(D x, D y, U_of<D> no_tail) {
  using namespace vesk::kernel;
  const SineTerms<D> t = sine_terms(x);
  const D without_tail = sine_without_tail(x, t);
  D s = without_tail;
  if constexpr (kTail) s = select(no_tail, without_tail, sine_with_tail(x, y, t));
  return select(magnitude(x) < constant<D>(tiny), x, s);
}

// The lanes' n and y0 + y1 for |x| = ax, the rare lanes excluded: the
// reduction of scalar_ReduceHalfPi below 1647100, and n = 0, y0 = ax, y1 = 0
// below kReducedFrom.  n is held as the low bits of the pattern of
// fn + 1.5 * 2^52 (fn = n as a binary64).
template <class D>
struct Reduced {
  U_of<D> n;
  D y0, y1;
};
constexpr uint64_t kIntegerBias = 0x4338000000000000u;  // 1.5 * 2^52

// The scalar code's tests of the high word ix of |x|, made on |x| itself:
// ix <= h - 1 exactly when |x| < high_word_bound(h) (lane.h).
//
// From kReducedFrom to 3pi/4 n is 1, and the small range's steps are those of
// the first and second stages with fn = 1 (fn * pio2_k = pio2_k, exactly):
// z = ax - pio2_1, y0 = z - pio2_1t, y1 = (z - y0) - pio2_1t; at the high word
// of pi/2, z - pio2_2 is exact (|z| < 2^-20, both multiples of 2^-66), so the
// second stage's correction ((t - r) - w) is zero and its steps are the small
// range's z - pio2_2, y0 = z - pio2_2t, y1 = (z - y0) - pio2_2t.  The small
// range takes the second stage at that high word whatever the loss, and never
// the third.
template <class D>
[[gnu::always_inline]] inline Reduced<D> reduce(D ax, U_of<D> below_b, U_of<D> rare) {
  using namespace vesk::reduce;
  using M = U_of<D>;
  const M small = mask_of<D>(ax < high_word_bound<D>(kBelowThreeQuarterPiLastHigh + 1));

  // n = ax 2/pi rounded, and the first stage.
  const D fn = trunc_to_integral(half_pi_multiple_estimate(ax));
  MediumStage<D> st = first_stage(ax, fn);
  // From 3pi/4 on, a first stage that lost more than 16 bits needs the
  // second, after 49 the third; the scalar code tests the loss only from
  // n = 32 on or where x shares its high word with n pi/2.
  const M medium = ~(below_b | small | rare);
  const M at_half_pi = mask_of<D>(ax >= high_word_bound<D>(kPiOverTwoHigh)) &
                       mask_of<D>(ax < high_word_bound<D>(kPiOverTwoHigh + 1));
  // j - (the biased exponent of y0) > k, with j that of x: |y0| below the
  // power of two 2^(j - k - 1023).  Both are positive for every medium lane.
  const U_of<D> j = bits(ax) & 0x7FF0000000000000u;
  const D below_second = from_bits<D>(j - (uint64_t{kSecondStageLoss} << 52));
  const D below_third = from_bits<D>(j - (uint64_t{kThirdStageLoss} << 52));
  const M lost_second = medium & mask_of<D>(magnitude(st.y0) < below_second);
  if (any_lane(lost_second | at_half_pi)) {
    // the high words of |x| and of n pi/2 (positive and finite in the medium
    // lanes): equal exactly when the values with their low words cleared are
    const M shares_high_word = mask_of<D>(clear_low_word(ax) == clear_low_word(fn * constant<D>(kHalfPi)));
    const M tested =
        (lost_second & (mask_of<D>(fn >= constant<D>(kLossTestedFrom)) | shares_high_word)) | at_half_pi;
    // The next stage in the lanes of `stage`.
    const auto stage_where = [&](M stage, double pio2_k, double pio2_kt) {
      MediumStage<D> next = st;
      next_stage(next, fn, pio2_k, pio2_kt);
      st.r = select(stage, next.r, st.r);
      st.w = select(stage, next.w, st.w);
      st.y0 = select(stage, next.y0, st.y0);
    };
    if (any_lane(tested)) {
      stage_where(tested, pio2_2, pio2_2t);
      const M lost_third = tested & medium & mask_of<D>(magnitude(st.y0) < below_third);
      if (any_lane(lost_third)) stage_where(lost_third, pio2_3, pio2_3t);
    }
  }
  const D y1 = remainder_tail(st);

  Reduced<D> out;
  out.n = bits(select(below_b, constant<D>(0.0), fn) + splat_bits<D>(kIntegerBias));
  out.y0 = select(below_b, ax, st.y0);
  out.y1 = select(below_b, constant<D>(0.0), y1);
  return out;
}

// The sign bit (bit 63) of lanes whose bit 1 of q is set.
template <class U> inline U bit1_as_sign(U q) { return (q >> 1) << 63; }

// A vector's state between the two passes of the block loops (apply.h's
// map_unary_two_pass and map_sincos_two_pass): x, its sign bit, the lanes
// below kReducedFrom (no tail: the sine kernel without its tail there), n and
// y0 + y1 of every lane, and the rare lanes.
//
// The lanes from 1647100 on, the infinities and the NaNs are rare in the
// common form, and nothing below reads their n, y0, y1.  The block loops
// gather them from their vectors into whole vectors for the huge form (kHuge,
// through `again` in lane_level.h), which reduces the lanes from 1647100 on
// with reduce_huge.h and leaves only the lanes that reduction declines, the
// infinities and the NaNs to the scalar function.
template <class D>
struct Quadrant {
  D x;
  U_of<D> sign_x, no_tail;
  Reduced<D> y;
  unsigned rare;
};

template <bool kHuge = false, class D>
[[gnu::always_inline]] inline Quadrant<D> reduce_lanes(D x) {
  using M = U_of<D>;
  constexpr unsigned all = (1u << lane_count<D>) - 1;
  Quadrant<D> q;
  q.x = x;
  const D ax = magnitude(x);
  q.sign_x = bits(x) & 0x8000000000000000u;
  q.no_tail = mask_of<D>(ax < constant<D>(kReducedFrom));
  q.y = {bits(splat_bits<D>(kIntegerBias)), ax, constant<D>(0.0)};  // n = 0
  q.rare = 0;
  if (lane_signs(q.no_tail) == all) return q;
  // |x| >= 1647100 (high word above 0x413921FB), infinities and NaNs
  const M below_huge = mask_of<D>(ax < high_word_bound<D>(vesk::reduce::kBelow1647100LastHigh + 1));
  if (lane_signs(below_huge) == 0) [[unlikely]] {  // no lane for the medium reduction
    if constexpr (kHuge) {
      q.rare = lane_signs(reduce_huge_lanes(ax, ~M{}, q.y.n, q.y.y0, q.y.y1));
    } else {
      q.no_tail = ~M{};  // the second pass's short path, on results the block loop replaces
      q.rare = all;
    }
    return q;
  }
  q.y = reduce(ax, q.no_tail, ~below_huge);
  if constexpr (kHuge) {
    q.rare = lane_signs(reduce_huge_lanes(ax, ~below_huge, q.y.n, q.y.y0, q.y.y1));  // those left stay rare
  } else {
    q.rare = lane_signs(~below_huge);
  }
  return q;
}

// The sine (kSin) and the cosine (kCos) of a reduced vector.  When every lane
// is below kReducedFrom, only the kernels run, on |x| with no tail.
template <bool kSin, bool kCos, class D>
[[gnu::always_inline]] inline void sine_cosine_of(const Quadrant<D>& q, D* s, D* c) {
  using M = U_of<D>;
  using vesk::kernel::cos_of;
  const Reduced<D>& y = q.y;
  if (lane_signs(q.no_tail) == (1u << lane_count<D>) - 1) {
    if constexpr (kSin) *s = flip_by(kernel_sin<false>(y.y0, y.y0, q.no_tail), q.sign_x);
    if constexpr (kCos) *c = cos_of<false>(y.y0, y.y0);
    return;
  }
  const D ks = kernel_sin<true>(y.y0, y.y1, q.no_tail);
  const D kc = cos_of<true>(y.y0, y.y1);
  // n odd: bit 0 of n as the sign bit
  const M odd = y.n << 63;
  if constexpr (kSin) *s = flip_by(blend_by_sign(odd, kc, ks), bit1_as_sign(y.n) ^ q.sign_x);
  if constexpr (kCos) *c = flip_by(blend_by_sign(odd, ks, kc), bit1_as_sign(y.n + 1));
}

// The sine (kSin) and the cosine (kCos) of the lanes of x (kHuge: the huge
// form).
template <bool kSin, bool kCos, bool kHuge = false, class D>
[[gnu::always_inline]] inline unsigned sine_cosine(D x, D* s, D* c) {
  const Quadrant<D> q = reduce_lanes<kHuge>(x);
  sine_cosine_of<kSin, kCos>(q, s, c);
  return q.rare;
}

}  // namespace trig_detail

template <class D>
[[gnu::always_inline]] inline unsigned sincos(D x, D* s, D* c) {
  return trig_detail::sine_cosine<true, true>(x, s, c);
}

template <class D>
[[gnu::always_inline]] inline unsigned sin(D x, D* out) {
  return trig_detail::sine_cosine<true, false>(x, out, out);
}

template <class D>
[[gnu::always_inline]] inline unsigned cos(D x, D* out) {
  return trig_detail::sine_cosine<false, true>(x, out, out);
}

// The huge forms, for a vector with rare lanes.
template <class D>
inline unsigned sincos_huge(D x, D* s, D* c) {
  return trig_detail::sine_cosine<true, true, true>(x, s, c);
}

template <class D>
inline unsigned sin_huge(D x, D* out) {
  return trig_detail::sine_cosine<true, false, true>(x, out, out);
}

template <class D>
inline unsigned cos_huge(D x, D* out) {
  return trig_detail::sine_cosine<false, true, true>(x, out, out);
}

// The same in two steps, for the block loops: the reduction of a vector, then
// the sine, the cosine or both of its state.
template <class D> using Quadrant = trig_detail::Quadrant<D>;
template <class D>
[[gnu::always_inline]] inline Quadrant<D> quadrant(D x) { return trig_detail::reduce_lanes(x); }
template <class D>
[[gnu::always_inline]] inline void sin_of(const Quadrant<D>& q, D* out) {
  trig_detail::sine_cosine_of<true, false>(q, out, out);
}
template <class D>
[[gnu::always_inline]] inline void cos_of(const Quadrant<D>& q, D* out) {
  trig_detail::sine_cosine_of<false, true>(q, out, out);
}
template <class D>
[[gnu::always_inline]] inline void sincos_of(const Quadrant<D>& q, D* s, D* c) {
  trig_detail::sine_cosine_of<true, true>(q, s, c);
}

}  // namespace vesk::lanes
