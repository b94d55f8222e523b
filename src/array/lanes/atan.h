// Arctangent over lanes: in every lane the operations of vesk_scalar_Atan
// (src/trig/atan.cpp, on the core of trig/atan.h), in its order, the branches
// on |x| replaced by masks.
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
#include "trig/atan.h"
#include "trig/constants.h"

namespace vesk::lanes {

template <class D>
[[gnu::always_inline]] inline unsigned atan(D x, D* out) {
  using namespace vesk::atan_core;
  using M = U_of<D>;

  const D ax = magnitude(x);
  const U_of<D> sign_x = bits(x) & 0x8000000000000000u;

  // The scalar code's tests of the high word ix of |x|, made on |x| itself:
  // ix < h exactly when |x| < high_word_bound(h) (lane.h).  A NaN fails them
  // all; it takes the default NaN at the end.
  const M tiny = mask_of<D>(ax < high_word_bound<D>(kIdentityBelow));
  const M direct = mask_of<D>(ax < high_word_bound<D>(kBandHalfFrom));         // t = x
  const M below1 = mask_of<D>(ax < high_word_bound<D>(kBandOneFrom));          // band 0 from 0.4375
  const M below2 = mask_of<D>(ax < high_word_bound<D>(kBandThreeHalvesFrom));  // band 1 from 0.6875
  const M below3 = mask_of<D>(ax < high_word_bound<D>(kBandInfinityFrom));     // band 2 from 1.1875, 3 from 2.4375

  // t = num / den, each side the scalar code's expression for the lane's band.
  const D num = select(below1, band_numerator<0>(ax),
                       select(below2, band_numerator<1>(ax), select(below3, band_numerator<2>(ax), band_numerator<3>(ax))));
  const D den = select(below1, band_denominator<0>(ax),
                       select(below2, band_denominator<1>(ax), select(below3, band_denominator<2>(ax), band_denominator<3>(ax))));
  const D t = select(direct, x, num / den);
  const D p = polynomial(t);

  // The band's kAtanHi - (((t p) - kAtanLo) - t), sign of x.
  const auto band = [&](const double (&v)[4]) {
    return select(below1, constant<D>(v[0]), select(below2, constant<D>(v[1]), select(below3, constant<D>(v[2]), constant<D>(v[3]))));
  };
  const D u = mapped(t, p, band(kAtanHi), band(kAtanLo));
  const D signed_u = flip_by(u, sign_x);

  // From 2^66 on the scalar code returns +-pi/2 as a constant, and the steps
  // above give it too: |t| <= 2^-66, so t p is below half an ulp of kAtanLo[3]
  // and q = -kAtanLo[3] + |t|, whose magnitude is below half an ulp of
  // kAtanHi[3]: u = kAtanHi[3].  An infinity takes t = -0 and u = kAtanHi[3]
  // as well.  A NaN gives the default NaN.
  *out = select(x != x, constant<D>(kDefaultNaN), select(tiny, x, select(direct, near_zero(x, p), signed_u)));
  return 0;
}

}  // namespace vesk::lanes
