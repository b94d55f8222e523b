// Sine and cosine over lanes: in every lane the operations of vesk_scalar_Sin,
// vesk_scalar_Cos and vesk_scalar_SinCos (src/trig/sincos.cpp, with the
// reduction of trig/trig.h and the kernels of trig/kernels.h), in their order,
// the branches replaced by masks.
//
// Every lane works on |x| and takes the sign of x at the end, as the scalar
// exports do from B on; below B the scalar code runs the kernels on x itself,
// which gives the same bits, since the sine kernel is odd and the cosine
// kernel even in every rounded step.  So each lane gets n and y0 + y1 from one
// of three ranges:
//   |x| < B              n = 0, y0 = |x|, y1 = 0 (the sine kernel without its
//                        tail, as the scalar code calls it there);
//   B .. 3pi/4           n = 1, one subtraction of pi/2 in two or three parts;
//   3pi/4 .. 1647100     n = |x| 2/pi rounded, the first stage of 33 bits of
//                        pi/2; the second and third stages run, with masks,
//                        only when some lane of the vector needs them.
// The two reductions are one sequence of steps: the small range's are the
// medium range's with n = 1 (see reduce below).
// Both kernels run on every lane, and n picks between them and the sign, as in
// the scalar table (n & 3: sine KS, KC, -KS, -KC; cosine KC, -KS, -KC, KS).
// The cosine kernel always takes its tail term x y: with y = 0 that term is a
// zero, and z r - 0 is z r, the bits of the tail-free kernel used below B.
//
// The masks all come from binary64 comparisons (SSE2 has no 64-bit integer
// comparison) and are combined as unsigned lanes (lane.h).  Rare lanes, returned in the mask: |x| >= 1647100 (the
// multi-precision reduction), infinities and NaNs.
#pragma once

#include <cstdint>
#include <cstring>

#include "array/lanes/lane.h"

namespace vesk::lanes {

namespace trig_detail {

inline constexpr uint64_t B = 0x3FE921FC00000000;  // 0.78539848327636719

// The sine and cosine kernels' constants (trig/kernels.h).
inline constexpr uint64_t tiny = 0x3E40000000000000;  // 2^-27
inline constexpr uint64_t half = 0x3FE0000000000000;  // 0.5
inline constexpr uint64_t one = 0x3FF0000000000000;   // 1.0

inline constexpr uint64_t S1 = 0xBFC5555555555549;  // -0.16666666666666632
inline constexpr uint64_t S2 = 0x3F8111111110F8A6;  //  0.0083333333333224895
inline constexpr uint64_t S3 = 0xBF2A01A019C161D5;  // -0.00019841269829857949
inline constexpr uint64_t S4 = 0x3EC71DE357B1FE7D;  //  2.7557313707070068e-06
inline constexpr uint64_t S5 = 0xBE5AE5E68A2B9CEB;  // -2.5050760253406863e-08
inline constexpr uint64_t S6 = 0x3DE5D93A5ACFD57C;  //  1.5896909952115501e-10

inline constexpr uint64_t C1 = 0x3FA555555555554C;  //  0.041666666666666602
inline constexpr uint64_t C2 = 0xBF56C16C16C15177;  // -0.001388888888887411
inline constexpr uint64_t C3 = 0x3EFA01A019CB1590;  //  2.4801587289476729e-05
inline constexpr uint64_t C4 = 0xBE927E4F809C52AD;  // -2.7557314351390663e-07
inline constexpr uint64_t C5 = 0x3E21EE9EBDB4B1C4;  //  2.0875723212981748e-09
inline constexpr uint64_t C6 = 0xBDA8FAE9BE8838D4;  // -1.1359647557788195e-11

inline constexpr uint64_t cos_first_end = 0x3FD3333300000000;    // 0.29999995231628418
inline constexpr uint64_t cos_second_from = 0x3FE9000000000000;  // 0.78125
inline constexpr uint64_t qx_second = 0x3FD2000000000000;        // 0.28125
inline constexpr uint64_t quarter = 0x3FD0000000000000;          // 0.25

// pi/2 in three pieces of 33 significant bits, each with its rounded tail
// (trig/trig.h): n * pio2_k is exact for every n <= 2^20.
inline constexpr uint64_t pio2_1 = 0x3FF921FB54400000;   // 1.5707963267341256
inline constexpr uint64_t pio2_1t = 0x3DD0B4611A626331;  // 6.0771005065061922e-11
inline constexpr uint64_t pio2_2 = 0x3DD0B4611A600000;   // 6.077100506303966e-11
inline constexpr uint64_t pio2_2t = 0x3BA3198A2E037073;  // 2.0222662487959506e-21
inline constexpr uint64_t pio2_3 = 0x3BA3198A2E000000;   // 2.0222662487111665e-21
inline constexpr uint64_t pio2_3t = 0x397B839A252049C1;  // 8.4784276603688996e-32
inline constexpr uint64_t invpio2 = 0x3FE45F306DC9C883;  // 0.63661977236758138 (2/pi)

inline constexpr int64_t kPiOverTwoHigh = 0x3FF921FB;  // high word of pi/2
inline constexpr int64_t kSmallEnd = 0x4002D97B;       // last high word below 3pi/4
inline constexpr int64_t kMediumEnd = 0x413921FB;      // last high word below 1647100

inline constexpr uint64_t pio2 = 0x3FF921FB54442D18;      // pi/2 rounded
inline constexpr uint64_t thirty_two = 0x4040000000000000;  // 32.0

// High words of the doubles nearest m pi/2, m = 1 .. 31 (trig/trig.h).
inline constexpr int32_t kHalfPiMultiplesHigh[31] = {
    0x3FF921FB, 0x400921FB, 0x4012D97C, 0x401921FB, 0x401F6A7A, 0x4022D97C, 0x4025FDBB, 0x402921FB,
    0x402C463A, 0x402F6A7A, 0x4031475C, 0x4032D97C, 0x40346B9C, 0x4035FDBB, 0x40378FDB, 0x403921FB,
    0x403AB41B, 0x403C463A, 0x403DD85A, 0x403F6A7A, 0x40407E4C, 0x4041475C, 0x4042106C, 0x4042D97C,
    0x4043A28C, 0x40446B9C, 0x404534AC, 0x4045FDBB, 0x4046C6CB, 0x40478FDB, 0x404858EB,
};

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
template <class D> inline D magnitude(D x) { return from_bits<D>(bits(x) & 0x7FFFFFFFFFFFFFFFu); }
template <class D> inline U_of<D> c_bits(uint64_t b) { return bits(splat_bits<D>(b)); }

template <class U> inline bool any(U mask) { return mask_bits(mask) != 0; }
template <class D> inline D sel(U_of<D> mask, D a, D b) { return blend<D>(mask, a, b); }

// x truncated towards zero to an integer, as a binary64, for 0 <= x < 2^31
// (the scalar code's conversion to int32_t and back).  Other lanes (those of
// huge arguments and NaNs, whose results are not used) give some value.
template <class D>
inline D trunc_to_double(D x) {
#if defined(__AVX__)
  if constexpr (lane_count<D> == 4) {
    __m256d v;
    std::memcpy(&v, &x, sizeof v);
    v = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    D r;
    std::memcpy(&r, &v, sizeof r);
    return r;
  }
#endif
#if !defined(__SSE2__)
  // a conversion out of range would be undefined: those lanes convert 0
  x = sel<D>(x < c<D>(0x41E0000000000000), x, c<D>(0));  // 2^31
#endif
  return to_double<D>(trunc_to_int(x));
}

// sin(x + y) (scalar_KernelSin); lanes of `no_tail` take iy = 0, the others
// iy = 1.  With kTail false every lane takes iy = 0.
template <bool kTail, class D>
[[gnu::always_inline]] inline D kernel_sin(D x, D y, U_of<D> no_tail) {
  const D z = x * x;
  const D v = z * x;
  D r = z * c<D>(S6);
  r = c<D>(S5) + r;
  r = z * r;
  r = c<D>(S4) + r;
  r = z * r;
  r = c<D>(S3) + r;
  r = z * r;
  r = c<D>(S2) + r;
  // iy = 0
  D p0 = z * r;
  p0 = c<D>(S1) + p0;
  p0 = v * p0;
  const D without_tail = x + p0;
  if constexpr (!kTail) return sel<D>(mask_of<D>(magnitude(x) < c<D>(tiny)), x, without_tail);
  // iy = 1
  D p = c<D>(half) * y;
  D q = v * r;
  p = p - q;
  p = z * p;
  p = p - y;
  q = v * c<D>(S1);
  p = p - q;
  const D with_tail = x - p;
  const D s = sel<D>(no_tail, without_tail, with_tail);
  return sel<D>(mask_of<D>(magnitude(x) < c<D>(tiny)), x, s);
}

// cos(x + y) (scalar_KernelCos); with kTail false, y is zero and x y is not
// formed, as in the scalar kernel's form without the tail.
template <bool kTail, class D>
[[gnu::always_inline]] inline D kernel_cos(D x, D y) {
  const D ax = magnitude(x);
  const D z = x * x;
  D r = z * c<D>(C6);
  r = c<D>(C5) + r;
  r = z * r;
  r = c<D>(C4) + r;
  r = z * r;
  r = c<D>(C3) + r;
  r = z * r;
  r = c<D>(C2) + r;
  r = z * r;
  r = c<D>(C1) + r;
  r = z * r;
  const D w = kTail ? (z * r) - (x * y) : z * r;
  const D hz = c<D>(half) * z;
  const D first = c<D>(one) - (hz - w);
  // On the whole value: above 0.78125 qx = 0.28125, otherwise |x| cut to its
  // high word, over 4.
  const D qx = sel<D>(mask_of<D>(ax > c<D>(cos_second_from)), c<D>(qx_second), with_low_word_zero(ax) * c<D>(quarter));
  const D a = c<D>(one) - qx;
  D p = hz - qx;
  p = p - w;
  const D second = a - p;
  const D v = sel<D>(mask_of<D>(ax < c<D>(cos_first_end)), first, second);
  return sel<D>(mask_of<D>(ax < c<D>(tiny)), c<D>(one), v);
}

// The lanes' n and y0 + y1 for |x| = ax with high word ix, the rare lanes
// excluded: the reduction of scalar_ReduceHalfPiMagnitude below 1647100, and
// n = 0, y0 = ax, y1 = 0 below B.  n is held as the low bits of the pattern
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
// From B to 3pi/4 n is 1, and the small range's steps are those of the first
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
  const M small = mask_of<D>(ax < c<D>((kSmallEnd + 1) << 32));

  // n = ax 2/pi rounded, and the first stage.
  const D fn = trunc_to_double((ax * c<D>(invpio2)) + c<D>(half));
  D r = ax - (fn * c<D>(pio2_1));  // exact: fn * pio2_1 is, and r cancels
  D w = fn * c<D>(pio2_1t);
  D y0 = r - w;
  // From 3pi/4 on, a first stage that lost more than 16 bits needs the
  // second, after 49 the third; the scalar code tests the loss only from
  // n = 32 on or where x shares its high word with n pi/2.
  const M medium = ~(below_b | small | rare);
  const M at_half_pi =
      mask_of<D>(ax >= c<D>(kPiOverTwoHigh << 32)) & mask_of<D>(ax < c<D>((kPiOverTwoHigh + 1) << 32));
  // j - (the biased exponent of y0) > k, with j that of x: |y0| below the
  // power of two 2^(j - k - 1023).  Both are positive for every medium lane.
  const U_of<D> j = bits(ax) & 0x7FF0000000000000u;
  const D below16 = from_bits<D>(j - (uint64_t{16} << 52));
  const D below49 = from_bits<D>(j - (uint64_t{49} << 52));
  const M lost16 = medium & mask_of<D>(magnitude(y0) < below16);
  if (any(lost16 | at_half_pi)) {
    // the high words of |x| and of n pi/2 (positive and finite in the medium
    // lanes): equal exactly when the values with their low words cleared are
    const M shares_high_word = mask_of<D>(with_low_word_zero(ax) == with_low_word_zero(fn * c<D>(pio2)));
    const M tested = (lost16 & (mask_of<D>(fn >= c<D>(thirty_two)) | shares_high_word)) | at_half_pi;
    // r - w redone on the next 33 bits of pi/2 and their tail, in the lanes
    // of `stage`.
    const auto next_stage = [&](M stage, uint64_t pio2_k, uint64_t pio2_kt) {
      const D t = r;
      D wk = fn * c<D>(pio2_k);
      const D rk = t - wk;
      wk = (fn * c<D>(pio2_kt)) - ((t - rk) - wk);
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
// is below B, only the kernels run, on |x| with no tail.
template <bool kSin, bool kCos, class D>
[[gnu::always_inline]] inline unsigned sine_cosine(D x, D* s, D* c) {
  using M = U_of<D>;
  const D ax = magnitude(x);
  const U_of<D> sign_x = bits(x) & 0x8000000000000000u;
  const M below_b = mask_of<D>(ax < trig_detail::c<D>(B));
  if (mask_bits(below_b) == (1u << lane_count<D>) - 1) {
    if constexpr (kSin) *s = flip(kernel_sin<false>(ax, ax, below_b), sign_x);
    if constexpr (kCos) *c = kernel_cos<false>(ax, ax);
    return 0;
  }
  // |x| >= 1647100 (high word above 0x413921FB), infinities and NaNs
  const M rare = ~mask_of<D>(ax < trig_detail::c<D>((kMediumEnd + 1) << 32));
  const Reduced<D> y = reduce(ax, below_b, rare);
  const D ks = kernel_sin<true>(y.y0, y.y1, below_b);
  const D kc = kernel_cos<true>(y.y0, y.y1);
  // n odd: +-1 by bit 0 of n as the sign, then a comparison
  const M odd = mask_of<D>(from_bits<D>((y.n << 63) | c_bits<D>(one)) < trig_detail::c<D>(0));
  if constexpr (kSin) *s = flip(sel<D>(odd, kc, ks), bit1_as_sign(y.n) ^ sign_x);
  if constexpr (kCos) *c = flip(sel<D>(odd, ks, kc), bit1_as_sign(y.n + 1));
  return mask_bits(rare);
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
