// Arctangent.
//
// Below 2^-29 atan x = x; from 2^66 on it is +-pi/2 to the last bit.  Between,
// the core of trig/atan.h on the band of |x|.  Every NaN gives the default
// NaN.
#include <cstdint>

#include "common/words.h"
#include "trig/atan.h"
#include "trig/constants.h"
#include "vesk.h"

namespace {

using namespace vesk;

using namespace atan_constants;
using namespace atan_core;

// |x| >= 2^66, infinities and NaNs; out of line, off the polynomial path.
[[gnu::noinline, gnu::cold]] double atan_large(double x) {
  const int32_t ix = high_word(x) & 0x7FFFFFFF;
  if (ix > 0x7FF00000 || (ix == 0x7FF00000 && low_word(x) != 0)) return kDefaultNaN;
  return copy_sign(half_pi, x);
}

}  // namespace

extern "C" double vesk_scalar_Atan(double x) {
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;
  if (ix >= kLargeFrom) return atan_large(x);

  int32_t id;
  double t;
  if (ix < kBandHalfFrom) {             // |x| < 0.4375
    if (ix < kIdentityBelow) return x;  // |x| < 2^-29: zeros and subnormals too
    id = -1;
    t = x;
  } else {
    const double ax = clear_sign(x);
    if (ix < kBandOneFrom) {                 // 0.4375 <= |x| < 0.6875
      id = 0;
      t = band_numerator<0>(ax) / band_denominator<0>(ax);
    } else if (ix < kBandThreeHalvesFrom) {  // < 1.1875
      id = 1;
      t = band_numerator<1>(ax) / band_denominator<1>(ax);
    } else if (ix < kBandInfinityFrom) {     // < 2.4375
      id = 2;
      t = band_numerator<2>(ax) / band_denominator<2>(ax);
    } else {                                 // < 2^66
      id = 3;
      t = band_numerator<3>(ax) / band_denominator<3>(ax);
    }
  }

  const double p = polynomial(t);
  if (id < 0) return near_zero(x, p);
  const double u = mapped(t, p, kAtanHi[id], kAtanLo[id]);
  // u with its sign flipped for negative x, in the vector registers
  return flip_by(u, sign_of(x));
}
