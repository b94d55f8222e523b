// Constants and the exponential polynomial shared by exp, log and power.  The
// extended-precision core of power is in explog/pow_core.h.
#pragma once

#include <cstdint>

#include "common/words.h"

namespace vesk {

// ln 2 in two parts; ln2_hi has its 21 lowest fraction bits zero, so k * ln2_hi
// is exact for every |k| <= 1075.
inline constexpr double ln2_hi = from_bits(0x3FE62E42FEE00000);   // 6.93147180369123816490e-01
inline constexpr double ln2_lo = from_bits(0x3DEA39EF35793C76);   // 1.90821492927058770002e-10
inline constexpr double inv_ln2 = from_bits(0x3FF71547652B82FE);  // 1.44269504088896338700e+00
inline constexpr double third = from_bits(0x3FD5555555555555);    // 3.33333333333333314830e-01
inline constexpr double two54 = from_bits(0x4350000000000000);    // 2^54

// Coefficients of the rational approximation of e^r on |r| <= 0.3466.
inline constexpr double P1 = from_bits(0x3FC555555555553E);  //  1.66666666666666019037e-01
inline constexpr double P2 = from_bits(0xBF66C16C16BEBD93);  // -2.77777777770155933842e-03
inline constexpr double P3 = from_bits(0x3F11566AAF25DE2C);  //  6.61375632143793436117e-05
inline constexpr double P4 = from_bits(0xBEBBBD41C5D26BF1);  // -1.65339022054652515390e-06
inline constexpr double P5 = from_bits(0x3E66376972BEA4D0);  //  4.13813679705723846039e-08

// c = r - r^2 (P1 + r^2 (P2 + ... + r^2 P5)), from the innermost product
// outward; e^r is then 1 + r + r c / (2 - c).
inline double exp_c(double r) {
  const double z = r * r;
  double q = z * P5;
  q = P4 + q;
  q = z * q;
  q = P3 + q;
  q = z * q;
  q = P2 + q;
  q = z * q;
  q = P1 + q;
  q = z * q;
  return r - q;
}

// log2 of a positive number as t1 + t2, t1 with a zero low word.
struct Log2Parts {
  double t1;
  double t2;
};

// The magnitude m (an infinity or a zero) with the sign of s, built on the bits.
constexpr double with_sign_of(double s, double m) {
  return from_bits((to_bits(s) & 0x8000000000000000u) | to_bits(m));
}

}  // namespace vesk
