// sin and cos of a reduced argument x + y, |x| <= about pi/4, |y| < ulp(x).
//
// The cores are written once over V (common/value.h), a double or a lane
// vector: the scalar kernels below and the lane kernels of
// array/lanes/sincos.h run them.  Inline so that the exports evaluate them in
// place: an argument below pi/4 costs no call.  Both are fixed sequences of binary64 operations: every
// operation below is one rounding, in the order the parentheses give.
//
// Sine: an odd polynomial of degree 13, x + S1 x^3 + ... + S6 x^13; with the
// tail (iy = 1) the first-order correction y (1 - x^2/2) is folded in.
// Cosine: an even polynomial of degree 14, in three ranges of |x|.  Below 0.3
// it is 1 - (x^2/2 - x^4 r); from 0.3 on, 1 - x^2/2 would lose bits, so an
// exact qx near x^2/2 is taken out of both terms first.
//
// A NaN x gives the default NaN from the sine kernel and 0x7FF8000000000000
// from the cosine kernel: qx is formed from |x| by multiplication, so it
// carries the NaN with its sign bit clear into a = 1 - qx, and the last
// difference a - p returns the NaN of its first operand.
#pragma once

#include <cstdint>

#include "common/value.h"
#include "common/words.h"
#include "trig/constants.h"

namespace vesk {

namespace kernel {

// The sine kernel's terms of x, shared by its two forms: z = x^2, v = x^3 and
// r = S2 + z (S3 + ... + z S6).
template <class V>
struct SineTerms {
  V z, v, r;
};
template <class V>
inline SineTerms<V> sine_terms(V x) {
  const V z = x * x;
  const V v = z * x;
  const V r = constant<V>(S2) + z * (constant<V>(S3) + z * (constant<V>(S4) + z * (constant<V>(S5) + z * constant<V>(S6))));
  return {z, v, r};
}
// sin(x) for |x| >= 2^-27, iy = 0: x + v (S1 + z r).
template <class V>
inline V sine_without_tail(V x, const SineTerms<V>& t) {
  return x + t.v * (constant<V>(S1) + t.z * t.r);
}
// sin(x + y) for |x| >= 2^-27, iy = 1: x - ((z (y/2 - v r) - y) - v S1), with
// v S1 a product of its own: as a term of one expression it would be folded
// into an addition of v (-S1), the same bits by another instruction.
template <class V>
inline V sine_with_tail(V x, V y, const SineTerms<V>& t) {
  const V p = t.z * (constant<V>(half) * y - t.v * t.r) - y;
  const V v_s1 = t.v * constant<V>(S1);
  return x - (p - v_s1);
}

// cos(x + y); with kTail false, y is zero and x y is not formed: z r - x 0 is
// z r exactly (z r > 0 from 2^-27 on, and x 0 is a zero), so the bits are
// those of the kernel with y = 0.
template <bool kTail, class V>
inline V cos_of(V x, V y) {
  // Below 2^-27 the cosine is 1, and the steps below give it with no test:
  // there |hz - w| < 2^-55, less than half the spacing 2^-53 below 1, so
  // 1 - (hz - w) rounds to 1 (zeros and subnormals included).
  const V ax = magnitude(x);
  const V z = x * x;
  const V r = z * (constant<V>(C1) +
                   z * (constant<V>(C2) + z * (constant<V>(C3) + z * (constant<V>(C4) + z * (constant<V>(C5) + z * constant<V>(C6))))));
  const V w = kTail ? (z * r) - (x * y) : z * r;
  const V hz = constant<V>(half) * z;
  // First range, below cos_second_from: the cosine is 1 - (hz - w).  The form
  // below gives it with qx = +0, with no branch on |x|: 1 - (+0) is 1,
  // hz - (+0) is hz (hz >= +0), so (1 - qx) - ((hz - qx) - w) is 1 - (hz - w)
  // bit for bit.
  // Second range, up to cos_third_above: qx is |x| cut to its high word, over
  // 4: exact, and so is 1 - qx.
  // Third range, above cos_third_above: qx = 0.28125.  The test is on the
  // whole value of |x|, not on its high word: an |x| with high word 0x3FE90000
  // and a nonzero low word is above 0.78125 and takes this range, 0.78125
  // itself does not.  That rule is vesk's own and part of its results (the
  // README's guarantees give the arguments where it differs from a test on
  // the high word).
  // (A NaN fails every comparison and takes the product, which keeps it.)
  const V cut = select_rarely(ax > constant<V>(cos_third_above), constant<V>(qx_third),
                              clear_low_word(ax) * constant<V>(quarter));
  const V qx = clear_if_less(ax, constant<V>(cos_second_from), cut);
  return (constant<V>(one) - qx) - ((hz - qx) - w);
}

}  // namespace kernel

// sin(x + y); iy = 0 says y is zero and skips the tail correction.
inline double scalar_KernelSin(double x, double y, int32_t iy) {
  if (clear_sign(x) < kernel::tiny) return x;  // x itself, zeros and subnormals included
  const kernel::SineTerms<double> t = kernel::sine_terms(x);
  if (iy == 0) return kernel::sine_without_tail(x, t);
  return kernel::sine_with_tail(x, y, t);
}

// cos(x + y).
inline double scalar_KernelCos(double x, double y) { return kernel::cos_of<true>(x, y); }
// cos(x), the kernel with y = 0 (the exports below kReducedFrom).
inline double scalar_KernelCos(double x) { return kernel::cos_of<false>(x, 0.0); }

}  // namespace vesk
