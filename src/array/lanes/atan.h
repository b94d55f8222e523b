// Arctangent over lanes: in every lane the operations of vesk_scalar_Atan
// (src/trig/atan.cpp), in its order, the branches on |x| replaced by masks.
//
// Each lane's range picks its mapping t = num / den by selecting num and den,
// so one division serves the four reduced ranges (the scalar code performs
// exactly that division in each of them); below 0.4375 t is x itself and the
// division's lane is discarded.  Both ends of the polynomial (x - x p below
// 0.4375, kAtanHi - (((t p) - kAtanLo) - t) above) are formed and the lane's
// own one kept.  Below 2^-29 the result is x, from 2^66 on and for infinities
// +-pi/2, for a NaN the default NaN: every lane is computed, none is rare.
#pragma once

#include <cstdint>

#include "array/lanes/lane.h"

namespace vesk::lanes {

namespace atan_detail {

// atan of 0.5, 1, 1.5 and infinity, as head + tail.
inline constexpr uint64_t kHi[4] = {0x3FDDAC670561BB4F, 0x3FE921FB54442D18, 0x3FEF730BD281F69B,
                                    0x3FF921FB54442D18};
inline constexpr uint64_t kLo[4] = {0x3C7A2B7F222F65E2, 0x3C81A62633145C07, 0x3C7007887AF0CBBD,
                                    0x3C91A62633145C07};

inline constexpr uint64_t A0 = 0x3FD555555555550D;   //  0.33333333333332932
inline constexpr uint64_t A1 = 0xBFC999999998EBC4;   // -0.19999999999876483
inline constexpr uint64_t A2 = 0x3FC24924920083FF;   //  0.14285714272503466
inline constexpr uint64_t A3 = 0xBFBC71C6FE231671;   // -0.11111110405462356
inline constexpr uint64_t A4 = 0x3FB745CDC54C206E;   //  0.090908871334365066
inline constexpr uint64_t A5 = 0xBFB3B0F2AF749A6D;   // -0.0769187620504483
inline constexpr uint64_t A6 = 0x3FB10D66A0D03D51;   //  0.066610731373875312
inline constexpr uint64_t A7 = 0xBFADDE2D52DEFD9A;   // -0.058335701337905735
inline constexpr uint64_t A8 = 0x3FA97B4B24760DEB;   //  0.049768779946159324
inline constexpr uint64_t A9 = 0xBFA2B4442C6A6C2F;   // -0.036531572744216916
inline constexpr uint64_t A10 = 0x3F90AD3AE322DA11;  //  0.016285820115365782

inline constexpr uint64_t one = 0x3FF0000000000000;        // 1.0
inline constexpr uint64_t one_half = 0x3FF8000000000000;   // 1.5
inline constexpr uint64_t two = 0x4000000000000000;        // 2.0
inline constexpr uint64_t minus_one = 0xBFF0000000000000;  // -1.0
inline constexpr uint64_t default_nan = 0xFFF8000000000000;

}  // namespace atan_detail

template <class D>
inline unsigned atan(D x, D* out) {
  using namespace atan_detail;
  using I = I_of<D>;
  const auto c = [](uint64_t b) { return splat_bits<D>(b); };

  const I ix = abs_high_word(x);
  const D ax = from_bits<D>(bits(x) & 0x7FFFFFFFFFFFFFFFu);
  const I sign = sign_mask(x);

  // The ranges of |x|, as the scalar code tests its high word.
  const I large = ix >= 0x44100000;            // |x| >= 2^66, infinities, NaNs
  const I tiny = ix < 0x3E200000;              // |x| < 2^-29
  const I direct = ix < 0x3FDC0000;            // |x| < 0.4375: t = x
  const I id0 = (ix >= 0x3FDC0000) & (ix < 0x3FE60000);
  const I id1 = (ix >= 0x3FE60000) & (ix < 0x3FF30000);
  const I id2 = (ix >= 0x3FF30000) & (ix < 0x40038000);
  const I id3 = ix >= 0x40038000;

  // t = num / den, each side the scalar code's expression for the lane's range.
  D num = select(id0, (ax + ax) - c(one), c(minus_one));
  num = select(id1, ax - c(one), num);
  num = select(id2, ax - c(one_half), num);
  D den = select(id0, ax + c(two), ax);
  den = select(id1, ax + c(one), den);
  den = select(id2, (ax * c(one_half)) + c(one), den);
  const D t = select(direct, x, num / den);

  const D z = t * t;
  const D w = z * z;
  D s1 = w * c(A10);  // even half: A0, A2, ..., A10
  s1 = c(A8) + s1;
  s1 = w * s1;
  s1 = c(A6) + s1;
  s1 = w * s1;
  s1 = c(A4) + s1;
  s1 = w * s1;
  s1 = c(A2) + s1;
  s1 = w * s1;
  s1 = c(A0) + s1;
  s1 = z * s1;
  D s2 = w * c(A9);  // odd half: A1, A3, ..., A9
  s2 = c(A7) + s2;
  s2 = w * s2;
  s2 = c(A5) + s2;
  s2 = w * s2;
  s2 = c(A3) + s2;
  s2 = w * s2;
  s2 = c(A1) + s2;
  s2 = w * s2;
  const D p = s1 + s2;

  // Below 0.4375: x - x p.
  const D near_zero = x - (x * p);

  // Above: kAtanHi[id] - (((t p) - kAtanLo[id]) - t), sign of x.
  D hi = select(id0, c(kHi[0]), c(kHi[3]));
  hi = select(id1, c(kHi[1]), hi);
  hi = select(id2, c(kHi[2]), hi);
  D lo = select(id0, c(kLo[0]), c(kLo[3]));
  lo = select(id1, c(kLo[1]), lo);
  lo = select(id2, c(kLo[2]), lo);
  D q = t * p;
  q = q - lo;
  q = q - t;
  const D u = hi - q;
  const uint64_t sign_bit = 0x8000000000000000u;
  const D mapped = from_bits<D>(bits(u) ^ (as_unsigned<D>(sign) & sign_bit));

  // From 2^66 on: +-pi/2 as a constant; a NaN (ix > 0x7FF00000, or an
  // infinity's high word with a nonzero low word): the default NaN.
  const D pm_half_pi = from_bits<D>(bits(c(kHi[3])) | (as_unsigned<D>(sign) & sign_bit));
  const I nan = (ix > 0x7FF00000) | ((ix == 0x7FF00000) & (low_word(x) != 0));
  const D big = select(nan, c(default_nan), pm_half_pi);

  D r = select(direct, near_zero, mapped);
  r = select(tiny, x, r);
  r = select(large, big, r);
  *out = r;
  return 0;
}

}  // namespace vesk::lanes
