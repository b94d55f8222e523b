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
// multi-precision reduction), infinities and NaNs.
#pragma once

#include <cstdint>
#include <cstring>

#include "array/lanes/lane.h"
#include "trig/constants.h"

namespace vesk::lanes {

namespace trig_detail {

// The constants are the scalar code's (trig/constants.h).
using vesk::kReducedFrom;
using vesk::kernel::half;
using vesk::kernel::one;
using vesk::kernel::tiny;
using vesk::kernel::S1;
using vesk::kernel::S2;
using vesk::kernel::S3;
using vesk::kernel::S4;
using vesk::kernel::S5;
using vesk::kernel::S6;
using vesk::kernel::C1;
using vesk::kernel::C2;
using vesk::kernel::C3;
using vesk::kernel::C4;
using vesk::kernel::C5;
using vesk::kernel::C6;
using vesk::kernel::cos_second_from;
using vesk::kernel::cos_third_above;
using vesk::kernel::qx_third;
using vesk::kernel::quarter;
using vesk::reduce::invpio2;
using vesk::reduce::pio2_1;
using vesk::reduce::pio2_1t;
using vesk::reduce::pio2_2;
using vesk::reduce::pio2_2t;
using vesk::reduce::pio2_3;
using vesk::reduce::pio2_3t;
using vesk::kHalfPiMultiplesHigh;

inline constexpr uint64_t pio2 = 0x3FF921FB54442D18;      // pi/2 rounded
inline constexpr uint64_t thirty_two = 0x4040000000000000;  // 32.0

// The lanes compute the high word of m pi/2 as that of the product m * pio2,
// rounded: for every m below 32 it is the table's.
constexpr bool products_give_the_table() {
  for (int m = 1; m < 32; ++m) {
    const double p = static_cast<double>(m) * __builtin_bit_cast(double, pio2);
    if (static_cast<int32_t>(__builtin_bit_cast(uint64_t, p) >> 32) != kHalfPiMultiplesHigh[m - 1]) return false;
  }
  return true;
}
static_assert(products_give_the_table());

template <class D> inline D c(uint64_t b) { return splat_bits<D>(b); }
// The constant v in every lane.
template <class D> inline D k(double v) { return splat_bits<D>(vesk::to_bits(v)); }
// In every lane the double with high word h and low word 0.
template <class D> inline D high_word_bound(int32_t h) { return c<D>(static_cast<uint64_t>(static_cast<uint32_t>(h)) << 32); }
template <class D> inline D magnitude(D x) { return from_bits<D>(bits(x) & 0x7FFFFFFFFFFFFFFFu); }

template <class U> inline bool any(U mask) { return lane_signs(mask) != 0; }
template <class D> inline D sel(U_of<D> mask, D a, D b) { return blend<D>(mask, a, b); }

// sin(x + y) (scalar_KernelSin); lanes of `no_tail` take iy = 0, the others
// iy = 1.  With kTail false every lane takes iy = 0.
template <bool kTail, class D>
[[gnu::always_inline]] inline D kernel_sin(D x, D y, U_of<D> no_tail) {
  const D z = x * x;
  const D v = z * x;
  const D r = k<D>(S2) + z * (k<D>(S3) + z * (k<D>(S4) + z * (k<D>(S5) + z * k<D>(S6))));
  // iy = 0
  const D without_tail = x + v * (k<D>(S1) + z * r);
  if constexpr (!kTail) return sel<D>(mask_of<D>(magnitude(x) < k<D>(tiny)), x, without_tail);
  // iy = 1: x - ((z (y/2 - v r) - y) - v S1), v S1 a product of its own as in
  // the scalar kernel
  const D p = z * (k<D>(half) * y - v * r) - y;
  const D v_s1 = v * k<D>(S1);
  const D with_tail = x - (p - v_s1);
  const D s = sel<D>(no_tail, without_tail, with_tail);
  return sel<D>(mask_of<D>(magnitude(x) < k<D>(tiny)), x, s);
}

// cos(x + y) (scalar_KernelCos); with kTail false, y is zero and x y is not
// formed, as in the scalar kernel's form without the tail.
template <bool kTail, class D>
[[gnu::always_inline]] inline D kernel_cos(D x, D y) {
  const D ax = magnitude(x);
  const D z = x * x;
  const D r = z * (k<D>(C1) + z * (k<D>(C2) + z * (k<D>(C3) + z * (k<D>(C4) + z * (k<D>(C5) + z * k<D>(C6))))));
  const D w = kTail ? (z * r) - (x * y) : z * r;
  const D hz = k<D>(half) * z;
  const D first = k<D>(one) - (hz - w);
  // On the whole value: above 0.78125 qx = 0.28125, otherwise |x| cut to its
  // high word, over 4.
  const D qx = sel<D>(mask_of<D>(ax > k<D>(cos_third_above)), k<D>(qx_third), clear_low_word(ax) * k<D>(quarter));
  const D second = (k<D>(one) - qx) - ((hz - qx) - w);
  const D v = sel<D>(mask_of<D>(ax < k<D>(cos_second_from)), first, second);
  return sel<D>(mask_of<D>(ax < k<D>(tiny)), k<D>(one), v);
}

// The lanes' n and y0 + y1 for |x| = ax with high word ix, the rare lanes
// excluded: the reduction of scalar_ReduceHalfPi below 1647100, and
// n = 0, y0 = ax, y1 = 0 below kReducedFrom.  n is held as the low bits of the pattern
// of fn + 1.5 * 2^52 (fn = n as a binary64).
template <class D>
struct Reduced {
  U_of<D> n;
  D y0, y1;
};

// The scalar code's tests of the high word ix of |x|, made on |x| itself:
// ix <= h - 1 exactly when |x| < the double with high word h and low word 0
// (a NaN fails every such comparison).
//
// From kReducedFrom to 3pi/4 n is 1, and the small range's steps are those of the first
// and second stages with fn = 1 (fn * pio2_k = pio2_k, exactly): z = ax -
// pio2_1, y0 = z - pio2_1t, y1 = (z - y0) - pio2_1t; at the high word of pi/2,
// z - pio2_2 is exact (|z| < 2^-20, both multiples of 2^-66), so the second
// stage's correction ((t - r) - w) is zero and its steps are the small range's
// z - pio2_2, y0 = z - pio2_2t, y1 = (z - y0) - pio2_2t.  The small range
// takes the second stage at that high word whatever the loss, and never the
// third.
template <class D>
[[gnu::always_inline]] inline Reduced<D> reduce(D ax, U_of<D> below_b, U_of<D> rare) {
  using M = U_of<D>;
  const M small = mask_of<D>(ax < high_word_bound<D>(vesk::reduce::kBelowThreeQuarterPiLastHigh + 1));

  // n = ax 2/pi rounded, and the first stage.
  const D fn = trunc_to_integral((ax * k<D>(invpio2)) + k<D>(half));
  D r = ax - (fn * k<D>(pio2_1));  // exact: fn * pio2_1 is, and r cancels
  D w = fn * k<D>(pio2_1t);
  D y0 = r - w;
  // From 3pi/4 on, a first stage that lost more than 16 bits needs the
  // second, after 49 the third; the scalar code tests the loss only from
  // n = 32 on or where x shares its high word with n pi/2.
  const M medium = ~(below_b | small | rare);
  const M at_half_pi =
      mask_of<D>(ax >= high_word_bound<D>(vesk::reduce::kPiOverTwoHigh)) &
      mask_of<D>(ax < high_word_bound<D>(vesk::reduce::kPiOverTwoHigh + 1));
  // j - (the biased exponent of y0) > k, with j that of x: |y0| below the
  // power of two 2^(j - k - 1023).  Both are positive for every medium lane.
  const U_of<D> j = bits(ax) & 0x7FF0000000000000u;
  const D below16 = from_bits<D>(j - (uint64_t{16} << 52));
  const D below49 = from_bits<D>(j - (uint64_t{49} << 52));
  const M lost16 = medium & mask_of<D>(magnitude(y0) < below16);
  if (any(lost16 | at_half_pi)) {
    // the high words of |x| and of n pi/2 (positive and finite in the medium
    // lanes): equal exactly when the values with their low words cleared are
    const M shares_high_word = mask_of<D>(clear_low_word(ax) == clear_low_word(fn * c<D>(pio2)));
    const M tested = (lost16 & (mask_of<D>(fn >= c<D>(thirty_two)) | shares_high_word)) | at_half_pi;
    // r - w redone on the next 33 bits of pi/2 and their tail, in the lanes
    // of `stage`.
    const auto next_stage = [&](M stage, double pio2_k, double pio2_kt) {
      const D t = r;
      D wk = fn * k<D>(pio2_k);
      const D rk = t - wk;
      wk = (fn * k<D>(pio2_kt)) - ((t - rk) - wk);
      r = sel<D>(stage, rk, r);
      w = sel<D>(stage, wk, w);
      y0 = sel<D>(stage, rk - wk, y0);
    };
    if (any(tested)) {
      next_stage(tested, pio2_2, pio2_2t);
      const M lost49 = tested & medium & mask_of<D>(magnitude(y0) < below49);
      if (any(lost49)) next_stage(lost49, pio2_3, pio2_3t);
    }
  }
  const D y1 = (r - y0) - w;

  constexpr uint64_t magic = 0x4338000000000000u;  // 1.5 * 2^52
  Reduced<D> out;
  out.n = bits(sel<D>(below_b, c<D>(0), fn) + c<D>(magic));
  out.y0 = sel<D>(below_b, ax, y0);
  out.y1 = sel<D>(below_b, c<D>(0), y1);
  return out;
}

// The sign bit (bit 63) of lanes whose bit 1 of q is set.
template <class U> inline U bit1_as_sign(U q) { return (q & 2) << 62; }

template <class D> inline D flip(D v, U_of<D> sign_bits) { return from_bits<D>(bits(v) ^ sign_bits); }

// The sine (kSin) and the cosine (kCos) of the lanes of x.  When every lane
// is below kReducedFrom, only the kernels run, on |x| with no tail.
template <bool kSin, bool kCos, class D>
[[gnu::always_inline]] inline unsigned sine_cosine(D x, D* s, D* c) {
  using M = U_of<D>;
  const D ax = magnitude(x);
  const U_of<D> sign_x = bits(x) & 0x8000000000000000u;
  const M below_b = mask_of<D>(ax < trig_detail::k<D>(kReducedFrom));
  if (lane_signs(below_b) == (1u << lane_count<D>) - 1) {
    if constexpr (kSin) *s = flip(kernel_sin<false>(ax, ax, below_b), sign_x);
    if constexpr (kCos) *c = kernel_cos<false>(ax, ax);
    return 0;
  }
  // |x| >= 1647100 (high word above 0x413921FB), infinities and NaNs
  const M rare = ~mask_of<D>(ax < trig_detail::high_word_bound<D>(vesk::reduce::kBelow1647100LastHigh + 1));
  const Reduced<D> y = reduce(ax, below_b, rare);
  const D ks = kernel_sin<true>(y.y0, y.y1, below_b);
  const D kc = kernel_cos<true>(y.y0, y.y1);
  // n odd: +-1 by bit 0 of n as the sign, then a comparison
  const M odd = mask_of<D>(from_bits<D>((y.n << 63) | bits(k<D>(one))) < trig_detail::c<D>(0));
  if constexpr (kSin) *s = flip(sel<D>(odd, kc, ks), bit1_as_sign(y.n) ^ sign_x);
  if constexpr (kCos) *c = flip(sel<D>(odd, ks, kc), bit1_as_sign(y.n + 1));
  return lane_signs(rare);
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

}  // namespace vesk::lanes
