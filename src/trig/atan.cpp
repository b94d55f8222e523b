// Arctangent.
//
// Below 2^-29 atan x = x; from 2^66 on it is +-pi/2 to the last bit.  Between,
// |x| >= 0.4375 is mapped onto a small t around one of the points 0.5, 1, 1.5
// and infinity, whose arctangent is held in two parts, and atan t comes from
// one odd polynomial of degree 23 evaluated as two independent halves (even
// and odd powers of w = t^4).  Every NaN gives the default NaN.
#include <cstdint>

#include "common/words.h"
#include "trig/constants.h"
#include "vesk.h"

namespace {

using namespace vesk;

using namespace atan_constants;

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
      t = ((ax + ax) - one) / (ax + two);
    } else if (ix < kBandThreeHalvesFrom) {  // < 1.1875
      id = 1;
      t = (ax - one) / (ax + one);
    } else if (ix < kBandInfinityFrom) {     // < 2.4375
      id = 2;
      t = (ax - three_halves) / ((ax * three_halves) + one);
    } else {                                 // < 2^66
      id = 3;
      t = minus_one / ax;
    }
  }

  const double z = t * t;
  const double w = z * z;
  const double s1 = z * (A0 + w * (A2 + w * (A4 + w * (A6 + w * (A8 + w * A10)))));  // even half
  const double s2 = w * (A1 + w * (A3 + w * (A5 + w * (A7 + w * A9))));             // odd half
  const double p = s1 + s2;
  if (id < 0) return x - x * p;
  const double u = kAtanHi[id] - (((t * p) - kAtanLo[id]) - t);
  // u with its sign flipped for negative x, in the vector registers
  return flip_by(u, sign_of(x));
}
