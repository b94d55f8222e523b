#include "reference.h"

#include "bits.h"
#include "reduction_model.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vesk_campaign {

namespace {

using vesk_test::bits;
using vesk_test::val;
bool is_nan(uint64_t b) { return (b & 0x7FFFFFFFFFFFFFFF) > 0x7FF0000000000000; }
bool is_inf(uint64_t b) { return (b & 0x7FFFFFFFFFFFFFFF) == 0x7FF0000000000000; }
uint64_t quiet(uint64_t b) { return b | 0x0008000000000000; }
uint32_t hi(double x) { return static_cast<uint32_t>(bits(x) >> 32); }
double words(uint32_t h, uint32_t l) { return val((static_cast<uint64_t>(h) << 32) | l); }

// The IEEE square root of a value that is not below zero (std::sqrt compiles
// to the instruction and is correctly rounded).
uint64_t hardware_sqrt(uint64_t x) { return bits(std::sqrt(val(x))); }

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

// |result| of a cosine kernel whose argument lies in the window: a band just
// below cos(0.78125), with room for the tail and the rounding.
double g_band_lo, g_band_hi;

}  // namespace

const char* source_name(Source s) {
  switch (s) {
    case Source::kStrictMath: return "StrictMath";
    case Source::kRule: return "rule";
    case Source::kModel: return "kernel model";
    case Source::kHardware: return "IEEE";
  }
  return "?";
}

bool init_reference() {
  g_band_lo = std::cos(val(0x3FE9000100000000)) - 1e-12;
  g_band_hi = std::cos(0.78125) + 1e-12;
  return init_reduction_model();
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
  // A reduced argument: only a result in the band can come from the window,
  // and for those the model of the reduction says whether it did.  Every
  // head and tail the reduction may return is taken: the kernel is monotonic
  // in the tail, so the ends of each head's tails bound its results.
  const double r = std::fabs(val(java));
  if (r >= g_band_lo && r <= g_band_hi) {
    const Remainders rs = model_remainders(xv);
    const int32_t q = rs.n & 3;
    const bool uses_cos_kernel = cosine ? (q == 0 || q == 2) : (q == 1 || q == 3);
    const bool negate = cosine ? q == 2 : q == 3;
    if (uses_cos_kernel) {
      bool window = false;
      uint64_t lo = ~uint64_t{0}, hi = 0;
      const auto admit = [&](uint64_t b) {
        lo = std::min(lo, b);
        hi = std::max(hi, b);
      };
      for (int i = 0; i < rs.count; ++i) {
        const Head& h = rs.head[i];
        if (!in_window(h.y0)) {
          admit(java);  // the kernel as fdlibm's
          continue;
        }
        window = true;
        for (const double tail : {h.tail_lo, h.tail_hi}) {
          const double c = kernel_cos(h.y0, tail);
          admit(bits(negate ? -c : c));
        }
      }
      if (window) return {lo, Source::kModel, hi};
    }
  }
  return java_or_invalid(java);
}

Expected expect_sqrt(uint64_t x) {
  if ((x << 1) == 0) return {0, Source::kHardware};  // both zeros give +0
  if (is_nan(x)) return {quiet(x), Source::kHardware};
  if ((x >> 63) != 0) return {kDefaultNaN, Source::kRule};  // below zero, not the hardware's NaN
  return {hardware_sqrt(x), Source::kHardware};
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
  // The exact remainder (fmod, sign of x), moved into y's sign.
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
