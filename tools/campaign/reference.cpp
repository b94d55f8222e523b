#include "reference.h"

#include <emmintrin.h>
#include <mpfr.h>

#include <bit>
#include <cmath>

namespace vesk_campaign {

namespace {

double val(uint64_t b) { return std::bit_cast<double>(b); }
uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }
bool is_nan(uint64_t b) { return (b & 0x7FFFFFFFFFFFFFFF) > 0x7FF0000000000000; }
bool is_inf(uint64_t b) { return (b & 0x7FFFFFFFFFFFFFFF) == 0x7FF0000000000000; }
uint64_t quiet(uint64_t b) { return b | 0x0008000000000000; }
uint32_t hi(double x) { return static_cast<uint32_t>(bits(x) >> 32); }
double words(uint32_t h, uint32_t l) { return val((static_cast<uint64_t>(h) << 32) | l); }

uint64_t hardware_sqrt(uint64_t x) {
  return bits(_mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(val(x)))));
}

Expected java_or_invalid(uint64_t java) {
  // An invalid operation on non-NaN operands gives the default NaN, whatever
  // pattern the JVM happened to produce for it.
  if (is_nan(java)) return {kDefaultNaN, Source::kRule};
  return {java, Source::kStrictMath};
}

// ---- model of the cosine kernel and of the small and medium reductions ----
// Only used where the library's kernel deliberately leaves the reference:
// a reduced |x| with high word 0x3FE90000 and a nonzero low word.

constexpr uint64_t C[6] = {0x3FA555555555554C, 0xBF56C16C16C15177, 0x3EFA01A019CB1590,
                           0xBE927E4F809C52AD, 0x3E21EE9EBDB4B1C4, 0xBDA8FAE9BE8838D4};

double kernel_cos(double x, double y) {
  const double ax = std::fabs(x);
  if (ax < val(0x3E40000000000000)) return 1.0;
  const double z = x * x;
  double r = z * val(C[5]);
  for (int i = 4; i >= 0; --i) {
    r = val(C[i]) + r;
    r = z * r;
  }
  const double w = (z * r) - (x * y);
  const double hz = 0.5 * z;
  if (ax < val(0x3FD3333300000000)) return 1.0 - (hz - w);
  const double qx = ax > 0.78125 ? 0.28125 : words(hi(ax) - 0x00200000, 0);
  const double a = 1.0 - qx;
  return a - ((hz - qx) - w);
}

bool in_window(double y0) {
  const uint64_t a = bits(y0) & 0x7FFFFFFFFFFFFFFF;
  return a > 0x3FE9000000000000 && a <= 0x3FE90000FFFFFFFF;
}

uint32_t g_half_pi_high[32];  // high word of the double nearest m*pi/2

constexpr double pio2_1 = std::bit_cast<double>(0x3FF921FB54400000ull);
constexpr double pio2_1t = std::bit_cast<double>(0x3DD0B4611A626331ull);
constexpr double pio2_2 = std::bit_cast<double>(0x3DD0B4611A600000ull);
constexpr double pio2_2t = std::bit_cast<double>(0x3BA3198A2E037073ull);
constexpr double pio2_3 = std::bit_cast<double>(0x3BA3198A2E000000ull);
constexpr double pio2_3t = std::bit_cast<double>(0x397B839A252049C1ull);
constexpr double invpio2 = std::bit_cast<double>(0x3FE45F306DC9C883ull);

// Reduction for |x| < 1647100: n and the two-part remainder.
int32_t reduce_medium(double x, double* y0, double* y1) {
  const uint32_t hx = hi(x), ix = hx & 0x7FFFFFFF;
  const bool neg = (hx >> 31) != 0;
  if (ix <= 0x4002D97B) {
    double z;
    if (!neg) {
      z = x - pio2_1;
      if (ix != 0x3FF921FB) {
        *y0 = z - pio2_1t;
        *y1 = (z - *y0) - pio2_1t;
      } else {
        z = z - pio2_2;
        *y0 = z - pio2_2t;
        *y1 = (z - *y0) - pio2_2t;
      }
      return 1;
    }
    z = x + pio2_1;
    if (ix != 0x3FF921FB) {
      *y0 = z + pio2_1t;
      *y1 = (z - *y0) + pio2_1t;
    } else {
      z = z + pio2_2;
      *y0 = z + pio2_2t;
      *y1 = (z - *y0) + pio2_2t;
    }
    return -1;
  }
  const double t0 = std::fabs(x);
  const int32_t n = static_cast<int32_t>((t0 * invpio2) + 0.5);
  const double fn = n;
  double r = t0 - (fn * pio2_1);
  double w = fn * pio2_1t;
  const int32_t j = static_cast<int32_t>(ix >> 20);
  if (n < 32 && ix != g_half_pi_high[n - 1]) {
    *y0 = r - w;
  } else {
    *y0 = r - w;
    int32_t i = j - static_cast<int32_t>((hi(*y0) >> 20) & 0x7FF);
    if (i > 16) {
      double t = r;
      w = fn * pio2_2;
      r = t - w;
      w = (fn * pio2_2t) - ((t - r) - w);
      *y0 = r - w;
      i = j - static_cast<int32_t>((hi(*y0) >> 20) & 0x7FF);
      if (i > 49) {
        t = r;
        w = fn * pio2_3;
        r = t - w;
        w = (fn * pio2_3t) - ((t - r) - w);
        *y0 = r - w;
      }
    }
  }
  *y1 = (r - *y0) - w;
  if (neg) {
    *y0 = -*y0;
    *y1 = -*y1;
    return -n;
  }
  return n;
}

}  // namespace

const char* source_name(Source s) {
  switch (s) {
    case Source::kStrictMath: return "StrictMath";
    case Source::kRule: return "rule";
    case Source::kModel: return "kernel model";
    case Source::kHardware: return "IEEE";
    case Source::kSkip: return "skipped";
  }
  return "?";
}

void init_reference() {
  mpfr_t p, t;
  mpfr_init2(p, 200);
  mpfr_init2(t, 200);
  mpfr_const_pi(p, MPFR_RNDN);
  for (int m = 1; m <= 32; ++m) {
    mpfr_mul_ui(t, p, m, MPFR_RNDN);
    mpfr_div_ui(t, t, 2, MPFR_RNDN);
    g_half_pi_high[m - 1] = hi(mpfr_get_d(t, MPFR_RNDN));
  }
  mpfr_clear(p);
  mpfr_clear(t);
}

Expected expect_exp(uint64_t x, uint64_t java) {
  if (is_nan(x)) return {kDefaultNaN, Source::kRule};
  return java_or_invalid(java);
}

Expected expect_log(uint64_t x, uint64_t java) {
  if (is_nan(x)) return {(x >> 63) != 0 ? kDefaultNaN : x, Source::kRule};
  if ((x >> 63) != 0 && (x << 1) != 0) return {kDefaultNaN, Source::kRule};  // below zero, -inf
  return java_or_invalid(java);
}

Expected expect_atan(uint64_t x, uint64_t java) {
  if (is_nan(x)) return {kDefaultNaN, Source::kRule};
  return java_or_invalid(java);
}

Expected expect_pow(uint64_t x, uint64_t y, uint64_t java) {
  const double yv = val(y);
  // The fast paths come first and pass a NaN base through.
  if (yv == 2.0) return is_nan(x) ? Expected{quiet(x), Source::kRule} : java_or_invalid(java);
  if (yv == 1.0) return is_nan(x) ? Expected{x, Source::kRule} : java_or_invalid(java);
  if (yv == 0.0) return {is_nan(x) ? kDefaultNaN : 0x3FF0000000000000, Source::kRule};
  if (yv == -1.0) return is_nan(x) ? Expected{quiet(x), Source::kRule} : java_or_invalid(java);
  if (is_nan(x) || is_nan(y)) return {kDefaultNaN, Source::kRule};
  if ((x & 0x7FFFFFFFFFFFFFFF) == 0x3FF0000000000000 && is_inf(y))
    return {0x3FF0000000000000, Source::kRule};  // (+-1)^(+-inf)
  if (yv == 0.5 && (x >> 63) == 0) return {hardware_sqrt(x), Source::kRule};  // sign bit clear: the square root
  return java_or_invalid(java);
}

Expected expect_sincos(uint64_t x, bool cosine, uint64_t java) {
  if (is_nan(x) || is_inf(x)) return {cosine ? kCosNaN : kDefaultNaN, Source::kRule};
  const double xv = val(x);
  const uint64_t ax = x & 0x7FFFFFFFFFFFFFFF;
  if (ax < 0x3FE921FC00000000) {  // no reduction
    if (cosine && in_window(xv)) return {bits(kernel_cos(xv, 0.0)), Source::kModel};
    return java_or_invalid(java);
  }
  if (ax < 0x413921FC00000000) {
    double y0, y1;
    const int32_t n = reduce_medium(xv, &y0, &y1);
    const int32_t q = n & 3;
    const bool uses_cos_kernel = cosine ? (q == 0 || q == 2) : (q == 1 || q == 3);
    if (uses_cos_kernel && in_window(y0)) {
      const double c = kernel_cos(y0, y1);
      const bool negate = cosine ? q == 2 : q == 3;
      return {bits(negate ? -c : c), Source::kModel};
    }
    return java_or_invalid(java);
  }
  // Huge range: a remainder in the window shows as a result within a hair of
  // cos(0.78125); those inputs are counted as skipped rather than compared.
  const double r = std::fabs(val(java));
  if (r >= 0.70994 && r <= 0.70995) {
    static const double lo = std::cos(val(0x3FE9000100000000)) - 1e-13;
    static const double hi_ = std::cos(0.78125) + 1e-13;
    if (r >= lo && r <= hi_) return {0, Source::kSkip};
  }
  return java_or_invalid(java);
}

Expected expect_sqrt(uint64_t x) {
  if ((x << 1) == 0) return {0, Source::kHardware};  // both zeros give +0
  if (is_nan(x)) return {quiet(x), Source::kHardware};
  return {hardware_sqrt(x), Source::kHardware};  // the default NaN below zero
}

Expected expect_floor(uint64_t x) {
  if (is_nan(x)) return {x, Source::kRule};
  return {bits(std::floor(val(x))), Source::kHardware};
}

Expected expect_abs(uint64_t x) { return {x & 0x7FFFFFFFFFFFFFFF, Source::kRule}; }

Expected expect_mod(uint64_t xb, uint64_t yb) {
  const double x = val(xb), y = val(yb);
  const uint64_t zero_y = yb & 0x8000000000000000;
  if ((yb << 1) == 0) return {(xb << 1) == 0 ? yb : xb, Source::kRule};
  if (is_nan(xb) || is_inf(xb) || is_nan(yb)) return {kDefaultNaN, Source::kRule};
  if ((xb << 1) == 0) return {zero_y, Source::kRule};
  const bool same_sign = (xb >> 63) == (yb >> 63);
  if (is_inf(yb)) return {same_sign ? xb : yb, Source::kRule};
  // Phase A: the exact remainder (fmod, sign of x), moved into y's sign.
  const double r = std::fmod(x, y);
  if (r == 0.0) return {zero_y, Source::kHardware};
  const double o = same_sign ? r : r + y;
  if (std::floor(y) == y) return {bits(o), Source::kHardware};
  // Snapping: x / y within a relative 2^-52 of an integer (ties away).
  const double q = x / y;
  const double rq = std::round(q);
  const double d = std::fabs(q - rq);
  const double t = std::fabs(q) * 0x1p-52;
  if (t >= d || q == rq) return {zero_y, Source::kHardware};
  return {bits(o), Source::kHardware};
}

}  // namespace vesk_campaign
