// The constants, the bounds and the computation cores of exp and log, and the
// exponential polynomial power shares, for the scalar routines and their lane
// kernels (src/array/lanes) alike.  A core is written once over V, a double or
// a lane vector (common/value.h): the scalar routines keep their branches
// around it, the lane kernels their masks.  The extended-precision core of
// power is in explog/pow_core.h.
#pragma once

#include <cstdint>

#include "common/value.h"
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

// Coefficients of log(1 + f) = f - f^2/2 + s (f^2/2 + R) on s = f / (2 + f),
// R = Lg1 s^2 + Lg2 s^4 + ... + Lg7 s^14.
inline constexpr double Lg1 = from_bits(0x3FE5555555555593);  //  6.666666666666735130e-01
inline constexpr double Lg2 = from_bits(0x3FD999999997FA04);  //  3.999999999940941908e-01
inline constexpr double Lg3 = from_bits(0x3FD2492494229359);  //  2.857142874366239149e-01
inline constexpr double Lg4 = from_bits(0x3FCC71C51D8E78AF);  //  2.222219843214978396e-01
inline constexpr double Lg5 = from_bits(0x3FC7466496CB03DE);  //  1.818357216161805012e-01
inline constexpr double Lg6 = from_bits(0x3FC39A09D078C69F);  //  1.531383769920937332e-01
inline constexpr double Lg7 = from_bits(0x3FC2F112DF3E5244);  //  1.479819860511658591e-01

// c = r - r^2 (P1 + r^2 (P2 + ... + r^2 P5)), from the innermost product
// outward; e^r is then 1 + r + r c / (2 - c).
template <class V> inline V exp_c(V r) {
  const V z = r * r;
  return r - z * (constant<V>(P1) +
                  z * (constant<V>(P2) + z * (constant<V>(P3) + z * (constant<V>(P4) + z * constant<V>(P5)))));
}

// Where exp changes path, on the high word of |x|: below kSmallFrom (2^-28)
// e^x is 1 + x; up to kHalfLn2 (the high word of ln2/2) the polynomial runs on
// x itself; below kGeneralFrom (the high word of 1.5 ln2) k is +-1; from
// kThresholdsFrom (the high word of o_threshold) x is compared with the
// overflow and underflow thresholds.  From k = kUnscaledFrom up, 2^k e^r is
// normal and k goes straight into the exponent field; below, through 2^-1000.
namespace exp_bounds {

inline constexpr double o_threshold = from_bits(0x40862E42FEFA39EF);  //  709.782712893383973096
inline constexpr double u_threshold = from_bits(0xC0874910D52D3051);  // -745.133219101941108420

inline constexpr int32_t kSmallFrom = 0x3E300000;    // 2^-28
inline constexpr int32_t kHalfLn2 = 0x3FD62E42;      // ln2/2 = 0x3FD62E42FEFA39EF
inline constexpr int32_t kGeneralFrom = 0x3FF0A2B2;  // 1.5 ln2 = 0x3FF0A2B23F3BAB73
inline constexpr int32_t kThresholdsFrom = high_word(o_threshold);
inline constexpr int32_t kUnscaledFrom = -1021;

}  // namespace exp_bounds

// Where log changes path, on the fraction bits m of the high word (the
// significand's leading 20 bits), in every binade: from m = kHalvedFrom
// (1.4142075, just below sqrt(2)) x is halved, so that 1 + f lies in
// [sqrt(2)/2, sqrt(2)); m from kNearOneBelow units below a power of two up to
// the power itself (|f| <= 2^-20) takes the short series; m from kHfsqFirst to
// kHfsqLast (1.38 to 1.42) the hfsq form.
namespace log_bounds {

inline constexpr int32_t kHalvedFrom = 0x6A09C;
inline constexpr int32_t kNearOneBelow = 2;
inline constexpr int32_t kHfsqFirst = 0x6147A;
inline constexpr int32_t kHfsqLast = 0x6B851;

}  // namespace log_bounds

// The exp core.  x = t ln2 + (hi - lo) for an integral t, |t| <= 1076: hi is
// exact, since t ln2_hi is.
template <class V> struct ExpReduction {
  V hi;
  V lo;
};
template <class V> inline ExpReduction<V> exp_reduce(V x, V t) {
  return {x - (constant<V>(ln2_hi) * t), t * constant<V>(ln2_lo)};
}
// e^(hi - lo), in [0.70, 1.42] for |hi - lo| <= 0.3466.
template <class V> inline V exp_reduced(V hi, V lo) {
  const V r = hi - lo;
  const V c = exp_c(r);
  return constant<V>(1.0) - ((lo - ((r * c) / (constant<V>(2.0) - c))) - hi);
}

// The log core: k ln2 + log(1 + f), dk = k as a binary64, 1 + f in
// [sqrt(2)/2, sqrt(2)).  Away from 1 (|f| > 2^-20) s = f / (2 + f) and R, then
// one of two forms; within 2^-20 of 1 the short series f - f^2/2 + f^3/3.
template <class V> struct LogSeries {
  V s;
  V R;
};
template <class V> inline LogSeries<V> log_series(V f) {
  const V s = f / (constant<V>(2.0) + f);
  const V z = s * s;
  const V w = z * z;
  const V t1 = w * (constant<V>(Lg2) + w * (constant<V>(Lg4) + w * constant<V>(Lg6)));
  const V t2 = z * (constant<V>(Lg1) + w * (constant<V>(Lg3) + w * (constant<V>(Lg5) + w * constant<V>(Lg7))));
  return {s, t2 + t1};
}
// The form that keeps the last bit for the fraction bits m from
// log_bounds::kHfsqFirst to kHfsqLast (1.38 to 1.42).
template <class V> inline V log_hfsq_form(V f, V dk, LogSeries<V> l) {
  const V hfsq = (constant<V>(0.5) * f) * f;
  return (dk * constant<V>(ln2_hi)) - ((hfsq - ((l.s * (hfsq + l.R)) + (dk * constant<V>(ln2_lo)))) - f);
}
// The form for every other m.
template <class V> inline V log_plain_form(V f, V dk, LogSeries<V> l) {
  return (dk * constant<V>(ln2_hi)) - (((l.s * (f - l.R)) - (dk * constant<V>(ln2_lo))) - f);
}
// |f| <= 2^-20: R = f^2/2 - f^3/3, with no division, and k ln2 + f - R.
template <class V> inline V log_near_one_R(V f) {
  return (constant<V>(0.5) - (constant<V>(third) * f)) * (f * f);
}
template <class V> inline V log_near_one_form(V f, V dk, V R) {
  return (dk * constant<V>(ln2_hi)) - ((R - (dk * constant<V>(ln2_lo))) - f);
}

}  // namespace vesk
