// Arctangent over lanes: in every lane the operations of vesk_scalar_Atan
// (src/trig/atan.cpp), in its order, the branches on |x| replaced by masks.
//
// Each lane's range picks its mapping t = num / den by selecting num and den,
// so one division serves the four reduced ranges (the scalar code performs
// exactly that division in each of them); below 0.4375 t is x itself and the
// division's lane is discarded.  Both ends of the polynomial (x - x p below
// 0.4375, kAtanHi - (((t p) - kAtanLo) - t) above) are formed and the lane's
// own one kept.  Below 2^-29 the result is x, from 2^66 on and for infinities
// +-pi/2 (which the mapped steps give exactly), for a NaN the default NaN:
// every lane is computed, none is rare.
#pragma once

#include <cstdint>

#include "array/lanes/lane.h"
#include "trig/constants.h"

namespace vesk::lanes {

namespace atan_detail {

// The constants are the scalar code's (trig/constants.h).
using namespace vesk::atan_constants;
using vesk::kAtanHi;
using vesk::kAtanLo;
inline constexpr uint64_t default_nan = 0xFFF8000000000000;

// The bounds of the ranges of |x|, as the doubles whose high words the scalar
// code compares ix with (their low words zero): x itself below kept_below,
// x - x p below mapped_from, then t around 0.5, 1, 1.5 and infinity (id 0 to 3).
inline constexpr uint64_t kept_below = 0x3E20000000000000;              // 2^-29
inline constexpr uint64_t mapped_from = 0x3FDC000000000000;             // 0.4375
inline constexpr uint64_t near_one_from = 0x3FE6000000000000;           // 0.6875
inline constexpr uint64_t near_three_halves_from = 0x3FF3000000000000;  // 1.1875
inline constexpr uint64_t near_infinity_from = 0x4003800000000000;      // 2.4375

}  // namespace atan_detail

template <class D>
[[gnu::always_inline]] inline unsigned atan(D x, D* out) {
  using namespace atan_detail;
  using M = U_of<D>;
  const auto c = [](uint64_t b) { return splat_bits<D>(b); };
  const auto k = [](double v) { return splat_bits<D>(vesk::to_bits(v)); };  // the constant v in every lane
  const auto sel = [](M mask, D a, D b) { return blend<D>(mask, a, b); };  // the bits of a or b

  const D ax = from_bits<D>(bits(x) & 0x7FFFFFFFFFFFFFFFu);
  const U_of<D> sign_x = bits(x) & 0x8000000000000000u;

  // The scalar code's tests of the high word ix of |x|, made on |x| itself:
  // ix < h exactly when |x| < the double with high word h and low word 0.  A
  // NaN fails them all; it takes the default NaN at the end.
  const M tiny = mask_of<D>(ax < c(kept_below));
  const M direct = mask_of<D>(ax < c(mapped_from));             // t = x
  const M below1 = mask_of<D>(ax < c(near_one_from));           // id 0 from 0.4375
  const M below2 = mask_of<D>(ax < c(near_three_halves_from));  // id 1 from 0.6875
  const M below3 = mask_of<D>(ax < c(near_infinity_from));      // id 2 from 1.1875, id 3 from 2.4375

  // t = num / den, each side the scalar code's expression for the lane's range
  // (from 2.4375 on: -1 / |x|).
  const D num = sel(below1, (ax + ax) - k(one), sel(below2, ax - k(one), sel(below3, ax - k(three_halves), k(minus_one))));
  const D den = sel(below1, ax + k(two), sel(below2, ax + k(one), sel(below3, (ax * k(three_halves)) + k(one), ax)));
  const D t = sel(direct, x, num / den);

  const D z = t * t;
  const D w = z * z;
  const D s1 = z * (k(A0) + w * (k(A2) + w * (k(A4) + w * (k(A6) + w * (k(A8) + w * k(A10))))));  // even half
  const D s2 = w * (k(A1) + w * (k(A3) + w * (k(A5) + w * (k(A7) + w * k(A9)))));                // odd half
  const D p = s1 + s2;

  // Below 0.4375: x - x p.
  const D near_zero = x - (x * p);

  // Above: kAtanHi[id] - (((t p) - kAtanLo[id]) - t), sign of x.
  const D hi = sel(below1, k(kAtanHi[0]), sel(below2, k(kAtanHi[1]), sel(below3, k(kAtanHi[2]), k(kAtanHi[3]))));
  const D lo = sel(below1, k(kAtanLo[0]), sel(below2, k(kAtanLo[1]), sel(below3, k(kAtanLo[2]), k(kAtanLo[3]))));
  const D u = hi - (((t * p) - lo) - t);
  const D mapped = from_bits<D>(bits(u) ^ sign_x);

  // From 2^66 on the scalar code returns +-pi/2 as a constant, and the steps
  // above give it too: |t| <= 2^-66, so t p is below half an ulp of kAtanLo[3]
  // and q = -kAtanLo[3] + |t|, whose magnitude is below half an ulp of
  // kAtanHi[3]: u = kAtanHi[3].  An infinity takes t = -0 and u = kAtanHi[3]
  // as well.  A NaN gives the default NaN.
  *out = sel(mask_of<D>(x != x), c(default_nan), sel(tiny, x, sel(direct, near_zero, mapped)));
  return 0;
}

}  // namespace vesk::lanes
