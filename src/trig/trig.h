// Internal interface of the trigonometric subsystem: the reduction by pi/2 of
// |x| and the tables it reads.  The polynomial kernels are in trig/kernels.h,
// the constants in trig/constants.h.
//
// The sine and cosine reduce the magnitude ax = |x| >= kReducedFrom and take
// the sign of x at the end (the sine kernel is odd and the cosine kernel even
// in every rounded step, so the bits are those of reducing x itself to -n and
// the negated remainder).  scalar_ReduceHalfPi picks the range by the high
// word of ax:
//
//   below 3pi/4     reduce_below_three_quarter_pi: one subtraction of pi/2,
//                   held in two parts (three when ax shares its high word
//                   with pi/2); n = 1;
//   below 1647100   reduce_below_1647100: n = ax 2/pi rounded (2^20 at most),
//                   and n pi/2 subtracted in up to three stages of 33 bits
//                   each with a rounded tail, a later stage only when the
//                   previous one lost more than 16 (then 49) bits;
//   finite above    reduce_finite_from_1647100, out of line (reduce_large.cpp):
//                   ax cut into 24-bit chunks for the multi-precision
//                   reduction scalar_ReduceHalfPiLarge; n = N & 7.
//
// Infinities and NaNs are not reduced: the exports return their results for
// them directly.
#pragma once

#include <cstdint>

#include "common/value.h"
#include "common/words.h"
#include "trig/constants.h"

namespace vesk {

// The result of every reduction: ax - N pi/2 ~= y0 + y1, |y0 + y1| at most
// about pi/4, with N = n below 1647100 and N = n (mod 8) from there on.
struct HalfPiReduction {
  int32_t n;
  double y0, y1;
};

// Reduces X = sum x[i] 2^(e0 - 24 i), i < nx, by pi/2: writes the two-double
// remainder of X - N pi/2 to y and returns N & 7, N the integer nearest
// X 2/pi.  Each x[i] is an integer in [0, 2^24), x[0] >= 2^23 and
// x[nx - 1] != 0; 1 <= nx <= 3 and -3 <= e0 <= 1000 (the range that
// reduce_finite_from_1647100 produces; the working arrays are sized for it).
int32_t scalar_ReduceHalfPiLarge(const double* x, double* y, int32_t e0, int32_t nx);

// Finite ax >= 1647100 (high word above 0x413921FB), out of line.
HalfPiReduction reduce_finite_from_1647100(double ax);

// Entry i holds bits 24i+1 .. 24i+24 after the binary point of 2/pi.
extern const int32_t kTwoOverPi[66];
// pi/2 cut into 24-bit pieces from its leading bit, each with its place value.
extern const double kPiOverTwoChunks[5];  // the chunks 0 .. jp = 4 that the final product reads

namespace reduce {

inline int32_t biased_exponent(double v) { return (high_word(v) >> 20) & 0x7FF; }

}  // namespace reduce

// kReducedFrom <= ax < 2.3561935424804688, just below 3pi/4 (high word iax at
// most 0x4002D97B): n = 1, z = ax - pi/2 in two parts, or in three when ax
// shares its high word with pi/2 and the first difference cancels.
inline HalfPiReduction reduce_below_three_quarter_pi(double ax, int32_t iax) {
  using namespace reduce;
  double z = ax - pio2_1;  // exact: ax and pio2_1 within a factor of two
  double tail = pio2_1t;
  if (iax == kPiOverTwoHigh) {  // ax near pi/2: 33 more bits of pi/2
    z = z - pio2_2;
    tail = pio2_2t;
  }
  const double y0 = z - tail;
  return {1, y0, (z - y0) - tail};
}

namespace reduce {

// The medium reduction's stages, written once over V (common/value.h) for
// this file and the lane kernels of array/lanes/sincos.h: y0 = r - w, the
// remainder so far, r its exact head, w the tail still to subtract.
template <class V>
struct MediumStage {
  V r, w, y0;
};

// ax 2/pi + 1/2: its truncation is n, ax 2/pi rounded.
template <class V>
inline V half_pi_multiple_estimate(V ax) {
  return (ax * constant<V>(invpio2)) + constant<V>(half);
}

// The first stage: ax - fn pio2_1, and its tail fn pio2_1t.
template <class V>
inline MediumStage<V> first_stage(V ax, V fn) {
  const V r = ax - (fn * constant<V>(pio2_1));  // exact: fn * pio2_1 is, and r cancels
  const V w = fn * constant<V>(pio2_1t);
  return {r, w, r - w};
}

// The next 33 bits of pi/2 and their tail: r - w redone on them, t holding
// the previous stage's r.
template <class V>
inline void next_stage(MediumStage<V>& s, V fn, double pio2_k, double pio2_kt) {
  const V t = s.r;
  s.w = fn * constant<V>(pio2_k);
  s.r = t - s.w;
  s.w = (fn * constant<V>(pio2_kt)) - ((t - s.r) - s.w);
  s.y0 = s.r - s.w;
}

// The remainder's second part.
template <class V>
inline V remainder_tail(const MediumStage<V>& s) {
  return (s.r - s.y0) - s.w;
}

}  // namespace reduce

// 3pi/4 <= ax < 1647100, just above 2^20 pi/2 (high word iax at most
// 0x413921FB): n = ax 2/pi rounded, 1 .. 2^20, and the remainder of ax.
inline HalfPiReduction reduce_below_1647100(double ax, int32_t iax) {
  using namespace reduce;
  const int32_t n = static_cast<int32_t>(half_pi_multiple_estimate(ax));
  const double fn = static_cast<double>(n);
  MediumStage<double> s = first_stage(ax, fn);
  // A first stage that lost more than 16 bits to cancellation takes the
  // second stage, and one that then lost more than 49 the third.  The loss is
  // measured from n = 32 on, and below only where ax shares its high word
  // with n pi/2: an argument below 32 pi/2 with another high word keeps the
  // first stage's remainder whatever it lost (0x400921FAFFFFFFFF, the last
  // double below the high word of pi, loses 22 bits and keeps it).  That rule
  // is part of the result.
  if (n >= kLossTestedFrom || iax == kHalfPiMultiplesHigh[n - 1]) {
    const int32_t j = iax >> 20;
    if (j - biased_exponent(s.y0) > kSecondStageLoss) [[unlikely]] {
      next_stage(s, fn, pio2_2, pio2_2t);
      if (j - biased_exponent(s.y0) > kThirdStageLoss) next_stage(s, fn, pio2_3, pio2_3t);
    }
  }
  return {n, s.y0, remainder_tail(s)};
}

// The range from 1647100 on out of line; trig/reduce_large.h has its inline
// form, HugeInline.
struct HugeOutOfLine {
  HalfPiReduction operator()(double ax) const { return reduce_finite_from_1647100(ax); }
};

// The reduction by pi/2 of a finite ax = |x| >= kReducedFrom with high word
// iax: the two ranges below 1647100 in place, the rest by Huge.
template <class Huge = HugeOutOfLine>
inline HalfPiReduction scalar_ReduceHalfPi(double ax, int32_t iax) {
  if (iax <= reduce::kBelowThreeQuarterPiLastHigh) return reduce_below_three_quarter_pi(ax, iax);
  if (iax <= reduce::kBelow1647100LastHigh) return reduce_below_1647100(ax, iax);
  return Huge{}(ax);
}

}  // namespace vesk
