// The extended-precision core of power: log2|x| in two parts, times y in two
// parts, and 2 to that product.
//
// Every split value has its low word cleared, so products of its 21 leading
// bits with the short constants below (cp_h, lg2_h) are exact and
// the error terms are carried separately.
//
// The core is written once over V, a double or a lane vector (common/value.h):
// the scalar routines below keep their branches around it, the power lanes
// (src/array/lanes/pow.h) their masks.  Inline, so that power's common path
// runs the core in place.
#pragma once

#include "common/scale.h"
#include "common/value.h"
#include "common/words.h"
#include "explog/explog.h"

namespace vesk {

namespace pow_core {

// Intervals around 1 and 1.5, with log2 of their centres in two parts.
inline constexpr double bp[2] = {1.0, 1.5};
inline constexpr double dp_h[2] = {0.0, from_bits(0x3FE2B80340000000)};  // 5.84962487220764160156e-01
inline constexpr double dp_l[2] = {0.0, from_bits(0x3E4CFDEB43CFD006)};  // 1.35003920212974897128e-08

inline constexpr double two53 = from_bits(0x4340000000000000);  // 2^53

// log2 series in s^2.
inline constexpr double L1 = from_bits(0x3FE3333333333303);  // 5.99999999999994648725e-01
inline constexpr double L2 = from_bits(0x3FDB6DB6DB6FABFF);  // 4.28571428578550184252e-01
inline constexpr double L3 = from_bits(0x3FD55555518F264D);  // 3.33333329818377432918e-01
inline constexpr double L4 = from_bits(0x3FD17460A91D4101);  // 2.72728123808534006489e-01
inline constexpr double L5 = from_bits(0x3FCD864A93C9DB65);  // 2.30660745775561754067e-01
inline constexpr double L6 = from_bits(0x3FCA7E284A454EEF);  // 2.06975017800338417784e-01

inline constexpr double cp = from_bits(0x3FEEC709DC3A03FD);    //  9.61796693925975554329e-01 = 2/(3 ln2)
inline constexpr double cp_h = from_bits(0x3FEEC709E0000000);  //  9.61796700954437255859e-01, 24 bits
inline constexpr double cp_l = from_bits(0xBE3E2FE0145B01F5);  // -7.02846165095275826516e-09

inline constexpr double lg2 = from_bits(0x3FE62E42FEFA39EF);    //  6.93147180559945286227e-01
inline constexpr double lg2_h = from_bits(0x3FE62E4300000000);  //  6.93147182464599609375e-01, 21 bits
inline constexpr double lg2_l = from_bits(0xBE205C610CA86C39);  // -1.90465429995776804525e-09

inline constexpr double ovt = from_bits(0x3C971547652B82FE);  // 8.0085662595372944372e-17, margin at 1024

inline constexpr double inv_ln2_h = from_bits(0x3FF7154760000000);  // 1.44269502162933349609e+00, 24 bits
inline constexpr double inv_ln2_l = from_bits(0x3E54AE0BF85DDF44);  // 1.92596299112661746887e-08

// The reduction's intervals, on the fraction bits j of the high word of |x|
// (in every binade): up to kAroundOneLast (below sqrt(3/2)) around 1, up to
// kAroundThreeHalvesLast (below sqrt(3)) around 1.5, above that halved into
// [0.866, 1).
inline constexpr int32_t kAroundOneLast = 0x3988E;
inline constexpr int32_t kAroundThreeHalvesLast = 0xBB679;

// t_h, ax + b to 21 bits, from the high word ix of the reduced ax: the high
// word ((ix >> 1) | kTHighOr) + kTHighAdd + (k << kTHighKShift), k = 1 around
// 1.5, and a zero low word.
inline constexpr uint32_t kTHighOr = 0x20000000;
inline constexpr uint32_t kTHighAdd = 0x00080000;
inline constexpr int kTHighKShift = 18;

}  // namespace pow_core

// Where power changes path, on high words.  Of |y|: from kEvenFrom y is an
// even integer, below kOne it is not an integer; above kHugeAbove the result
// is an infinity or a zero unless the high word of |x| lies from
// kNearOneFirst to kNearOneLast (scalar_PowLog2NearOne's window), and above
// kHugerAbove it is one in every case, the side of kOne that |x| lies on
// deciding, as it does for an infinite y.  Of |z| = |y log2 x| in the exp2
// core: from kOverflowFrom and kUnderflowFrom the result may overflow or
// underflow, and above kRoundAbove z is rounded to an integer n.
namespace pow_bounds {

inline constexpr int32_t kOne = 0x3FF00000;            // 1
inline constexpr int32_t kEvenFrom = 0x43400000;       // 2^53
inline constexpr int32_t kHugeAbove = 0x41E00000;      // 2^31 (so from 2^31 + 2^11)
inline constexpr int32_t kHugerAbove = 0x43F00000;     // 2^64 (so from 2^64 + 2^44)
inline constexpr int32_t kNearOneFirst = 0x3FEFFFFF;   // 1 - 2^-21
inline constexpr int32_t kNearOneLast = 0x3FF00000;    // 1 (so up to 1 + 2^-20, excluded)
inline constexpr int32_t kOverflowFrom = 0x40900000;   // 1024
inline constexpr int32_t kUnderflowFrom = 0x4090CC00;  // 1075
inline constexpr int32_t kRoundAbove = 0x3FE00000;     // 0.5 (so from 0.5 + 2^-21)

}  // namespace pow_bounds

// log2 of a positive number as t1 + t2, t1 with a zero low word.
template <class V> struct Log2Parts {
  V t1;
  V t2;
};

// log2(ax b / b) + n: ax the significand taken to [0.866, 1.73) around b (1
// or 1.5), t_h = ax + b to 21 bits (built on the high word of ax), dp_h + dp_l
// = log2 b, tn = n.  log2 comes from s = (ax - b)/(ax + b) and a degree-6
// series in s^2, every piece split so that the sum carries about 20 bits more
// than a double.
template <class V>
[[gnu::always_inline]] inline Log2Parts<V> pow_log2_reduced(V ax, V b, V t_h, V dph, V dpl, V tn) {
  using namespace pow_core;
  // s = (ax - b) / (ax + b) as s_h + s_l, s_h with a zero low word.
  V u = ax - b;
  V v = constant<V>(1.0) / (ax + b);
  const V ss = u * v;
  const V s_h = clear_low_word(ss);
  V t_l = ax - (t_h - b);
  const V s_l = v * ((u - (s_h * t_h)) - (s_h * t_l));

  V s2 = ss * ss;
  V r = (s2 * s2) *
        (constant<V>(L1) +
         s2 * (constant<V>(L2) +
               s2 * (constant<V>(L3) + s2 * (constant<V>(L4) + s2 * (constant<V>(L5) + s2 * constant<V>(L6))))));
  r = r + (s_l * (s_h + ss));
  s2 = s_h * s_h;
  t_h = clear_low_word((constant<V>(3.0) + s2) + r);
  t_l = r - ((t_h - constant<V>(3.0)) - s2);

  // log2(ax / b) = cp (s (3 + s^2 + r)), all in two parts.
  u = s_h * t_h;
  v = (s_l * t_h) + (t_l * ss);
  const V p_h = clear_low_word(u + v);
  const V p_l = v - (p_h - u);
  const V z_h = constant<V>(cp_h) * p_h;  // exact
  const V z_l = ((constant<V>(cp_l) * p_h) + (p_l * constant<V>(cp))) + dpl;

  const V t1 = clear_low_word(((z_h + z_l) + dph) + tn);
  const V t2 = z_l - (((t1 - tn) - dph) - z_h);
  return {t1, t2};
}

// y log2|x| = y (t1 + t2) as p_h + p_l, and their sum z; p_h is exact: y1 and
// t1 have 21 significant bits each.
template <class V> struct PowProduct {
  V p_h;
  V p_l;
  V z;
};
template <class V> [[gnu::always_inline]] inline PowProduct<V> pow_product(V y, V t1, V t2) {
  const V y1 = clear_low_word(y);
  const V p_l = ((y - y1) * t1) + (y * t2);
  const V p_h = y1 * t1;
  return {p_h, p_l, p_l + p_h};
}

// 2^(p_h + p_l) = e^(z + w), the fraction times ln2 in two parts, for
// |p_h + p_l| <= 0.5 or so (the nearest integer taken out of p_h): in
// [0.70, 1.42].
template <class V> [[gnu::always_inline]] inline V pow_exp2_fraction(V p_h, V p_l) {
  using namespace pow_core;
  const V t = clear_low_word(p_l + p_h);
  const V u = t * constant<V>(lg2_h);  // exact
  const V v = ((p_l - (t - p_h)) * constant<V>(lg2)) + (t * constant<V>(lg2_l));
  const V z = u + v;
  const V w = v - (z - u);
  const V c = exp_c(z);
  const V r = ((z * c) / (c - constant<V>(2.0))) - (w + (z * w));
  return constant<V>(1.0) - (r - z);
}

// log2(ax) for ax positive, finite and non-zero (subnormals allowed): the
// significand is taken to [0.866, 1.73) around 1 or 1.5, then
// pow_log2_reduced.
[[gnu::always_inline]] inline Log2Parts<double> scalar_PowLog2(double ax) {
  using namespace pow_core;
  int32_t n = 0;
  int32_t ix = high_word(ax);
  if (ix < 0x00100000) {  // subnormal
    ax = ax * two53;      // exact
    n = -53;
    ix = high_word(ax);
  }
  n += (ix >> 20) - 0x3FF;
  const int32_t j = ix & 0x000FFFFF;
  ix = j | 0x3FF00000;
  int k;
  if (j <= kAroundOneLast) {                 // significand below sqrt(3/2)
    k = 0;
  } else if (j <= kAroundThreeHalvesLast) {  // below sqrt(3)
    k = 1;
  } else {                                   // halve it into [0.866, 1)
    k = 0;
    n += 1;
    ix -= 0x00100000;
  }
  ax = with_high_word(ax, static_cast<uint32_t>(ix));
  const double t_h = from_words(static_cast<uint32_t>(((ix >> 1) | kTHighOr) + kTHighAdd + (k << kTHighKShift)), 0);
  return pow_log2_reduced(ax, bp[k], t_h, dp_h[k], dp_l[k], static_cast<double>(n));
}

// The same for 0.9999995231628418 <= ax < 1.0000009536743164 (high word from
// pow_bounds::kNearOneFirst to kNearOneLast), by the series
// t - t^2/2 + t^3/3 - t^4/4, t = ax - 1.
inline Log2Parts<double> scalar_PowLog2NearOne(double ax) {
  using namespace pow_core;
  const double t = ax - 1.0;  // exact
  const double w = (t * t) * (0.5 - (t * (third - (t * 0.25))));
  const double u = inv_ln2_h * t;
  const double v = (t * inv_ln2_l) - (w * inv_ln2);
  const double t1 = clear_low_word(u + v);
  const double t2 = v - (t1 - u);
  return {t1, t2};
}

// s * 2^(y (t1 + t2)) for finite y and s = +1 or -1: overflow and underflow are
// decided on the product, its nearest integer n goes into the exponent field
// and 2 to the rest comes from pow_exp2_fraction.  Results below the normal range go
// through scalar_ScaleByPow2 and round once.
[[gnu::always_inline]] inline double scalar_PowExp2(double y, double t1, double t2, double s) {
  using namespace pow_core;
  using namespace pow_bounds;
  const PowProduct<double> p = pow_product(y, t1, t2);
  const double p_l = p.p_l;
  double p_h = p.p_h;
  const double z = p.z;
  const int32_t j = high_word(z);
  const uint32_t i = low_word(z);

  // One comparison on the common path: |z| < 1024.
  const int32_t a = j & 0x7FFFFFFF;
  if (a >= kOverflowFrom) [[unlikely]] {
    if (j > 0) {  // z >= 1024
      if (((static_cast<uint32_t>(j) - static_cast<uint32_t>(kOverflowFrom)) | i) != 0) return copy_sign(kPosInf, s);
      if ((p_l + ovt) > (z - p_h)) return copy_sign(kPosInf, s);  // rounds up past the largest double
    } else if (a >= kUnderflowFrom) {  // z <= -1075
      if (((static_cast<uint32_t>(j) - (static_cast<uint32_t>(kUnderflowFrom) | 0x80000000u)) | i) != 0)
        return copy_sign(0.0, s);
      if (p_l <= (z - p_h)) return copy_sign(0.0, s);
    }
  }

  // n = z rounded to the nearest integer, halves away from zero, judged on the
  // high word of z alone; p_h -= n.  zh = z with its low word cleared has 21
  // significant bits and |zh| < 1076, so zh + (+-0.5) is exact and its
  // truncation is n: the same n as adding 0.5 to the high word as an integer
  // and clearing the fraction bits below the units (a carry into the exponent
  // field there leaves a value whose integer part is the same power of two).
  int32_t n = 0;
  if (a > kRoundAbove) [[likely]] {  // |z| > 0.5
    const Truncated32 ni = truncate_to_int32(clear_low_word(z) + copy_sign(0.5, z));
    n = ni.i;
    p_h = p_h - ni.d;
  }

  double e = pow_exp2_fraction(p_h, p_l);  // in [0.70, 1.42]

  // From n = -1021 up the result is normal (e >= 0.5), so the test on the
  // result's high word is needed only below, and the common path decides on n,
  // known long before z.
  const uint32_t n_field = static_cast<uint32_t>(n) << 20;
  if (n >= -1021 || static_cast<int32_t>(static_cast<uint32_t>(high_word(e)) + n_field) > 0x000FFFFF) [[likely]]
    e = add_to_high_word(e, n_field);
  else
    e = scalar_ScaleByPow2(e, n);  // subnormal or zero: one rounding
  return s * e;
}

}  // namespace vesk
