// x^y: the rules for special pairs, then the extended-precision core.
//
// The exponents 2, 1, 0 and -1 are answered first (x * x, x, 1 and 1 / x, a
// NaN base passing through the arithmetic); any other NaN gives the default
// NaN.  Then y is classed as an odd integer, an even integer or neither (only
// for a base with the sign bit set), and infinite exponents, the square root
// for y = 0.5, the bases +-0, +-1 and +-inf, negative bases and exponents
// beyond 2^31 are settled in that order.  Every other pair is
// s * 2^(y log2|x|) from the core, s the sign fixed here.
#include "common/hardware_sqrt.h"
#include "common/words.h"
#include "explog/explog.h"
#include "explog/pow_core.h"
#include "vesk.h"

namespace {

using namespace vesk;
using namespace pow_bounds;

// yint: 0 when y is not an integer, 1 when it is odd, 2 when it is even.
int32_t integer_class(int32_t iy, uint32_t ly) {
  if (iy >= kEvenFrom) return 2;  // |y| >= 2^53, infinities included
  if (iy < kOne) return 0;         // |y| < 1
  const int32_t e = (iy >> 20) - 0x3FF;  // 0 .. 52
  if (e > 20) {  // the units bit is in the low word
    const uint32_t j = ly >> (52 - e);
    if ((j << (52 - e)) == ly) return 2 - static_cast<int32_t>(j & 1);
  } else if (ly == 0) {
    const uint32_t j = static_cast<uint32_t>(iy) >> (20 - e);
    if ((j << (20 - e)) == static_cast<uint32_t>(iy)) return 2 - static_cast<int32_t>(j & 1);
  }
  return 0;
}

// Every pair that is not a positive normal x other than 1 with a finite y,
// |y| <= 2^31 or so, that is neither zero nor a power of two.
[[gnu::noinline]] double power_special(double x, double y) {
  if (y == 2.0) return x * x;
  if (y == 1.0) return x;
  const bool x_nan = x != x;
  if (y == 0.0 && !x_nan) return 1.0;
  if (y == -1.0) return 1.0 / x;
  if (x_nan || y != y) return kDefaultNaN;

  const int32_t hx = high_word(x), hy = high_word(y);
  const uint32_t lx = low_word(x), ly = low_word(y);
  const int32_t ix = hx & 0x7FFFFFFF, iy = hy & 0x7FFFFFFF;
  const int32_t yint = hx < 0 ? integer_class(iy, ly) : 0;

  if (ly == 0) {
    if (iy == 0x7FF00000) {  // y = +-inf
      if (((static_cast<uint32_t>(ix) - 0x3FF00000u) | lx) == 0) return 1.0;  // x = +-1
      if (ix >= kOne) return hy >= 0 ? kPosInf : 0.0;                        // |x| > 1
      return hy < 0 ? kPosInf : 0.0;                                          // |x| < 1
    }
    if (hy == 0x3FE00000 && hx >= 0) return hardware_sqrt(x);
  }

  if (lx == 0 && (ix == 0 || ix == 0x3FF00000 || ix == 0x7FF00000)) {  // +-0, +-1, +-inf
    double z = clear_sign(x);
    if (hy < 0) z = 1.0 / z;
    if (hx < 0) {
      if (ix == 0x3FF00000 && yint == 0) return kDefaultNaN;  // -1 to a non-integer
      if (yint == 1) z = -z;
    }
    return z;
  }

  if (hx < 0 && yint == 0) return kDefaultNaN;  // negative base, non-integer exponent
  const double s = (hx < 0 && yint == 1) ? -1.0 : 1.0;

  if (iy > kHugeAbove) {  // |y| >= 2147485696
    if (iy > kHugerAbove) {  // |y| >= 2^64 or so: y is even, s = +1
      if (ix < kOne) return hy < 0 ? kPosInf : 0.0;
      return hy > 0 ? kPosInf : 0.0;
    }
    if (ix < kNearOneFirst) return hy < 0 ? copy_sign(kPosInf, s) : copy_sign(0.0, s);
    if (ix > kNearOneLast) return hy > 0 ? copy_sign(kPosInf, s) : copy_sign(0.0, s);
    const Log2Parts<double> l = scalar_PowLog2NearOne(clear_sign(x));  // |x| within 2^-20 of 1
    return scalar_PowExp2(y, l.t1, l.t2, s);
  }
  const Log2Parts<double> l = scalar_PowLog2(clear_sign(x));
  return scalar_PowExp2(y, l.t1, l.t2, s);
}

}  // namespace

extern "C" double vesk_scalar_Power(double x, double y) {
  const int32_t hx = high_word(x), hy = high_word(y);
  const uint32_t lx = low_word(x), ly = low_word(y);
  // The common pair goes straight to the core: no rule above can apply to it.
  const bool x_plain = static_cast<uint32_t>(hx) - 0x00100000u < 0x7FE00000u &&
                       ((static_cast<uint32_t>(hx) ^ 0x3FF00000u) | lx) != 0;
  const bool y_plain = (hy & 0x7FFFFFFF) <= kHugeAbove && ((hy & 0x000FFFFF) | ly) != 0;
  if (x_plain && y_plain) [[likely]] {
    const Log2Parts<double> l = scalar_PowLog2(x);
    return scalar_PowExp2(y, l.t1, l.t2, 1.0);
  }
  return power_special(x, y);
}
