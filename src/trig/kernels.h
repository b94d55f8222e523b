// sin and cos of a reduced argument x + y, |x| <= about pi/4, |y| < ulp(x).
//
// Inline so that the exports evaluate them in place: an argument below pi/4
// costs no call.  Both are fixed sequences of binary64 operations; every
// temporary below is one rounding, in this order.
//
// Sine: an odd polynomial of degree 13, x + S1 x^3 + ... + S6 x^13; with the
// tail (iy = 1) the first-order correction y (1 - x^2/2) is folded in.
// Cosine: an even polynomial of degree 14.  From |x| = 0.3 on, 1 - x^2/2 would
// lose bits, so an exact qx near x^2/2 is taken out of both terms first.
//
// A NaN x (the reduction's answer for a non-finite argument) gives the default
// NaN from the sine kernel and 0x7FF8000000000000 from the cosine kernel: qx is
// formed from |x| by multiplication, so it carries the NaN with its sign bit
// clear into a = 1 - qx, and the last difference a - p returns the NaN of its
// first operand.
#pragma once

#include <cstdint>

#include "common/words.h"

namespace vesk {

namespace kernel {

inline constexpr double tiny = from_bits(0x3E40000000000000);  // 2^-27
inline constexpr double half = from_bits(0x3FE0000000000000);  // 0.5
inline constexpr double one = from_bits(0x3FF0000000000000);   // 1.0

inline constexpr double S1 = from_bits(0xBFC5555555555549);  // -0.16666666666666632
inline constexpr double S2 = from_bits(0x3F8111111110F8A6);  //  0.0083333333333224895
inline constexpr double S3 = from_bits(0xBF2A01A019C161D5);  // -0.00019841269829857949
inline constexpr double S4 = from_bits(0x3EC71DE357B1FE7D);  //  2.7557313707070068e-06
inline constexpr double S5 = from_bits(0xBE5AE5E68A2B9CEB);  // -2.5050760253406863e-08
inline constexpr double S6 = from_bits(0x3DE5D93A5ACFD57C);  //  1.5896909952115501e-10

inline constexpr double C1 = from_bits(0x3FA555555555554C);  //  0.041666666666666602
inline constexpr double C2 = from_bits(0xBF56C16C16C15177);  // -0.001388888888887411
inline constexpr double C3 = from_bits(0x3EFA01A019CB1590);  //  2.4801587289476729e-05
inline constexpr double C4 = from_bits(0xBE927E4F809C52AD);  // -2.7557314351390663e-07
inline constexpr double C5 = from_bits(0x3E21EE9EBDB4B1C4);  //  2.0875723212981748e-09
inline constexpr double C6 = from_bits(0xBDA8FAE9BE8838D4);  // -1.1359647557788195e-11

inline constexpr double cos_first_end = from_bits(0x3FD3333300000000);   // 0.29999995231628418
inline constexpr double cos_second_from = from_bits(0x3FE9000000000000); // 0.78125
inline constexpr double qx_second = from_bits(0x3FD2000000000000);       // 0.28125
inline constexpr double quarter = from_bits(0x3FD0000000000000);         // 0.25

}  // namespace kernel

// sin(x + y); iy = 0 says y is zero and skips the tail correction.
inline double scalar_KernelSin(double x, double y, int32_t iy) {
  using namespace kernel;
  if (clear_sign(x) < tiny) return x;  // x itself, zeros and subnormals included
  const double z = x * x;
  const double v = z * x;
  double r = z * S6;
  r = S5 + r;
  r = z * r;
  r = S4 + r;
  r = z * r;
  r = S3 + r;
  r = z * r;
  r = S2 + r;
  if (iy == 0) {
    double p = z * r;
    p = S1 + p;
    p = v * p;
    return x + p;
  }
  double p = half * y;
  double q = v * r;
  p = p - q;
  p = z * p;
  p = p - y;
  q = v * S1;
  p = p - q;
  return x - p;
}

namespace kernel {

// cos(x + y); with kTail false, y is zero and x y is not formed: z r - x 0 is
// z r exactly (z r > 0 from 2^-27 on, and x 0 is a zero), so the bits are
// those of the kernel with y = 0.
template <bool kTail>
inline double cos_of(double x, double y) {
  // Below 2^-27 the cosine is 1, and the steps below give it with no test:
  // there |hz - w| < 2^-55, less than half the spacing 2^-53 below 1, so
  // 1 - (hz - w) rounds to 1 (zeros and subnormals included).
  const double ax = clear_sign(x);
  const double z = x * x;
  double r = z * C6;
  r = C5 + r;
  r = z * r;
  r = C4 + r;
  r = z * r;
  r = C3 + r;
  r = z * r;
  r = C2 + r;
  r = z * r;
  r = C1 + r;
  r = z * r;
  const double w = kTail ? (z * r) - (x * y) : z * r;
  const double hz = half * z;
  // Below cos_first_end the cosine is 1 - (hz - w).  The form below gives it
  // with qx = +0, with no branch on |x|: 1 - (+0) is 1, hz - (+0) is hz
  // (hz >= +0), so (1 - qx) - ((hz - qx) - w) is 1 - (hz - w) bit for bit.
  // From cos_first_end on, on the whole value: an |x| with high word
  // 0x3FE90000 and a nonzero low word is above 0.78125 and takes qx = 0.28125;
  // 0.78125 itself does not.  Otherwise qx is |x| cut to its high word, over 4:
  // exact, and so is 1 - qx.  (A NaN fails every comparison and takes the
  // product, which keeps it.)
  double cut = clear_low_word(ax) * quarter;
  if (ax > cos_second_from) [[unlikely]] cut = qx_second;
  const double qx = clear_if_less(ax, cos_first_end, cut);
  const double a = one - qx;
  double p = hz - qx;
  p = p - w;
  return a - p;
}

}  // namespace kernel

// cos(x + y).
inline double scalar_KernelCos(double x, double y) { return kernel::cos_of<true>(x, y); }
// cos(x), the kernel with y = 0 (the exports below B).
inline double scalar_KernelCos(double x) { return kernel::cos_of<false>(x, 0.0); }

}  // namespace vesk
