// Natural logarithm.
//
// x = 2^k (1 + f) with 1 + f in [sqrt(2)/2, sqrt(2)); log(1 + f) comes from
// s = f / (2 + f) and a degree-7 polynomial in s^2 summed as its odd and even
// halves, and k ln2 is added in two parts so that k ln2_hi is exact.  Within
// 2^-20 of a power of two a short series replaces the division.  Zeros give
// -inf; negative numbers, -inf and NaNs with the sign bit set give the default
// NaN; +inf and NaNs with the sign bit clear come back as they are, bit for bit.
#include "common/words.h"
#include "explog/explog.h"
#include "vesk.h"

namespace {

using namespace vesk;

// |f| <= 2^-20: log(1 + f) = f - f^2/2 + f^3/3, with no division.
[[gnu::noinline]] double log_near_one(double f, int32_t k) {
  if (f == 0.0) {
    if (k == 0) return 0.0;
    const double dk = static_cast<double>(k);
    return (dk * ln2_hi) + (dk * ln2_lo);
  }
  const double R = log_near_one_R(f);
  if (k == 0) return f - R;
  return log_near_one_form(f, static_cast<double>(k), R);
}

// x positive, normal and finite with high word hx; k counts the factors of 2
// already taken out of x (0, or -54 for a scaled subnormal).
[[gnu::always_inline]] inline double log_normal(double x, int32_t hx, int32_t k) {
  k += (hx >> 20) - 1023;
  const int32_t m = hx & 0x000FFFFF;
  const int32_t i = (m + (0x00100000 - log_bounds::kHalvedFrom)) & 0x00100000;  // 0x100000 when 1 + f >= sqrt(2)
  x = with_sign_and_exponent(x, static_cast<uint32_t>(i ^ 0x3FF00000));  // high word m | (i ^ 0x3FF00000)
  k += i >> 20;
  const double f = x - 1.0;  // exact
  if (((log_bounds::kNearOneBelow + m) & 0x000FFFFF) <= log_bounds::kNearOneBelow) [[unlikely]]
    return log_near_one(f, k);

  const LogSeries<double> l = log_series(f);
  const double dk = static_cast<double>(k);
  // The general forms serve k = 0 too, with no branch on k: there dk ln2_hi
  // and dk ln2_lo are +0, a term t +- (+0) is t (t is not zero: |f| > 2^-20
  // here, so s and the products are not), and +0 - (t - f) is the one rounding
  // of f - t, so the bits are those of f - t, the form without k ln2.
  if (static_cast<uint32_t>(m - log_bounds::kHfsqFirst) <=
      static_cast<uint32_t>(log_bounds::kHfsqLast - log_bounds::kHfsqFirst)) {
    return log_hfsq_form(f, dk, l);
  }
  return log_plain_form(f, dk, l);
}

// Zeros, the sign bit set, subnormals, +inf and NaNs.
[[gnu::noinline]] double log_special(double x) {
  const int32_t hx = high_word(x);
  if (((static_cast<uint32_t>(hx) & 0x7FFFFFFFu) | low_word(x)) == 0) return kNegInf;  // +-0
  if (hx < 0) return kDefaultNaN;
  if (hx < 0x00100000) {  // positive subnormal
    x = x * two54;        // exact
    return log_normal(x, high_word(x), -54);
  }
  return x;  // +inf, or a NaN with the sign bit clear: no arithmetic on it
}

}  // namespace

extern "C" double vesk_scalar_Log(double x) {
  const int32_t hx = high_word(x);
  // Everything but positive normal finite numbers: hx < 0x00100000 or hx > 0x7FEFFFFF.
  if (static_cast<uint32_t>(hx) - 0x00100000u >= 0x7FE00000u) [[unlikely]]
    return log_special(x);
  return log_normal(x, hx, 0);
}
