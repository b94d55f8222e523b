// e^x.
//
// x = k ln2 + r with |r| <= ln2/2, ln2 held in two parts so that k ln2_hi is
// exact; e^r from a rational form built on a degree-5 polynomial in r^2; k goes
// into the exponent field by integer addition, with one final multiplication
// by 2^-1000 for results that are subnormal or near it.  NaNs give the default
// NaN, +inf itself, -inf +0; overflow and underflow are decided on x against
// the two thresholds.
#include <emmintrin.h>

#include "common/words.h"
#include "explog/explog.h"
#include "vesk.h"

namespace {

using namespace vesk;

constexpr double o_threshold = from_bits(0x40862E42FEFA39EF);  //  709.782712893383973096
constexpr double u_threshold = from_bits(0xC0874910D52D3051);  // -745.133219101941108420
constexpr double two_m1000 = from_bits(0x0170000000000000);    // 2^-1000

// Below about 1.5 ln2, by j = 0 (k = 0), 1 (k = 1) or 2 (k = -1): k ln2_hi and
// k ln2_lo, and 2^k.
constexpr double kSmallHi[3] = {0.0, ln2_hi, -ln2_hi};
constexpr double kSmallLo[3] = {0.0, ln2_lo, -ln2_lo};
constexpr double kSmallScale[3] = {from_bits(0x3FF0000000000000), from_bits(0x4000000000000000),
                                   from_bits(0x3FE0000000000000)};  // 1, 2, 1/2

}  // namespace

// The general reduction is the straight path, and no branch depends on the
// sign of x.  Below about 1.5 ln2 no branch depends on x at all but for the
// tiny arguments: k is -1, 0 or 1, known from the high word, and the parts of
// k ln2 and the factor 2^k are read from tables by it, so that every argument
// there runs the same steps.  x - (-ln2_hi) is x + ln2_hi, the same binary64
// operation, and y 2^k for y in [0.70, 1.42] is exact, the value that adding
// k to the exponent field gives.  At k = 0 (2^-28 <= |x|, high word up to
// 0x3FD62E42) x is not reduced, and the common steps give that form's bits:
// hi = x - (+0) = x, lo = +0, r = x; r c / (2 - c) is the negation of
// r c / (c - 2) (c - 2 is -(2 - c) exactly), and lo minus it is that negation
// exactly, as |r c| >= 2^-84 is not zero; so 1 - ((lo - r c / (2 - c)) - hi)
// is 1 - ((r c / (c - 2)) - r) bit for bit, and the factor is 1.
extern "C" double vesk_scalar_Exp(double x) {
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;

  if (ix <= 0x3FF0A2B1) {  // |x| < 1.5 ln2 or so
    if (ix <= 0x3E2FFFFF) [[unlikely]] return 1.0 + x;  // |x| < 2^-28: zeros and subnormals too
    const int32_t j = static_cast<int32_t>(ix > 0x3FD62E42) << (static_cast<uint32_t>(hx) >> 31);
    const double hi = x - kSmallHi[j];
    const double lo = kSmallLo[j];
    const double r = hi - lo;
    const double c = exp_c(r);
    const double y = 1.0 - ((lo - ((r * c) / (2.0 - c))) - hi);
    return y * kSmallScale[j];
  }

  if (ix > 0x40862E41) [[unlikely]] {  // |x| >= 709.78..., or not finite
    if (ix >= 0x7FF00000) {
      if (((ix & 0x000FFFFF) | low_word(x)) != 0) return kDefaultNaN;
      return hx < 0 ? 0.0 : x;        // e^+inf = +inf, e^-inf = +0
    }
    if (x > o_threshold) return kPosInf;
    if (x < u_threshold) return 0.0;
  }
  const double h = copy_sign(0.5, x);  // 0.5 or -0.5
  const __m128i ki = _mm_cvttpd_epi32(_mm_set_sd((inv_ln2 * x) + h));  // truncation; |k| <= 1076
  const int32_t k = _mm_cvtsi128_si32(ki);
  const double t = _mm_cvtsd_f64(_mm_cvtepi32_pd(ki));
  const double hi = x - (ln2_hi * t);  // exact
  const double lo = t * ln2_lo;

  const double r = hi - lo;
  const double c = exp_c(r);
  const double y = 1.0 - ((lo - ((r * c) / (2.0 - c))) - hi);  // e^r in [0.70, 1.42]

// k into the exponent field: the high word plus k * 2^20, modulo 2^32.
  if (k >= -1021) [[likely]] return add_to_high_word(y, static_cast<uint32_t>(k) << 20);
  return add_to_high_word(y, static_cast<uint32_t>(k + 1000) << 20) * two_m1000;
}

