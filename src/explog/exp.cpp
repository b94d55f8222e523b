// e^x.
//
// x = k ln2 + r with |r| <= ln2/2, ln2 held in two parts so that k ln2_hi is
// exact; e^r from a rational form built on a degree-5 polynomial in r^2; k goes
// into the exponent field by integer addition, with one final multiplication
// by 2^-1000 for results that are subnormal or near it.  NaNs give the default
// NaN, +inf itself, -inf +0; overflow and underflow are decided on x against
// the two thresholds.
#include "common/words.h"
#include "explog/explog.h"
#include "vesk.h"

namespace {

using namespace vesk;

using namespace exp_bounds;

constexpr double two_m1000 = from_bits(0x0170000000000000);    // 2^-1000

}  // namespace

// The general reduction is the straight path, and no branch depends on the
// sign of x: the signed constants are x's sign put on their magnitude.
extern "C" double vesk_scalar_Exp(double x) {
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;

  double hi, lo;
  int32_t k;
  if (ix >= kGeneralFrom) [[likely]] {        // |x| >= 1.5 ln2 or so: general reduction
    if (ix >= kThresholdsFrom) [[unlikely]] {  // |x| >= 709.78..., or not finite
      if (ix >= 0x7FF00000) {
        if (((ix & 0x000FFFFF) | low_word(x)) != 0) return kDefaultNaN;
        return hx < 0 ? 0.0 : x;        // e^+inf = +inf, e^-inf = +0
      }
      if (x > o_threshold) return kPosInf;
      if (x < u_threshold) return 0.0;
    }
    const double h = copy_sign(0.5, x);  // 0.5 or -0.5
    const Truncated32 ki = truncate_to_int32((inv_ln2 * x) + h);  // |k| <= 1076
    k = ki.i;
    const ExpReduction<double> xr = exp_reduce(x, ki.d);
    hi = xr.hi;
    lo = xr.lo;
  } else if (ix > kHalfLn2) {           // |x| > ln2/2: k = +-1 without a multiplication
    // x - (-ln2_hi) is x + ln2_hi: the same binary64 operation.
    hi = x - copy_sign(ln2_hi, x);
    lo = copy_sign(ln2_lo, x);
    k = (hx >> 31) | 1;                 // 1 or -1
  } else if (ix >= kSmallFrom) {        // 2^-28 <= |x| <= ln2/2: no reduction, k = 0
    const double r = x;
    const double c = exp_c(r);
    return 1.0 - (((r * c) / (c - 2.0)) - r);
  } else {                              // |x| < 2^-28: zeros and subnormals too
    return 1.0 + x;
  }

  const double y = exp_reduced(hi, lo);  // in [0.70, 1.42]

  // k into the exponent field: the high word plus k * 2^20, modulo 2^32.
  if (k >= kUnscaledFrom) [[likely]] return add_to_high_word(y, static_cast<uint32_t>(k) << 20);
  return add_to_high_word(y, static_cast<uint32_t>(k + 1000) << 20) * two_m1000;
}

