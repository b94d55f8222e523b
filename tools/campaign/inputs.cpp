#include "inputs.h"

#include <mpfr.h>

#include "catalogue.h"

#include <bit>
#include <cmath>

#include "bits.h"
#include "high_words.h"

namespace vesk_campaign {

namespace {

// Drawn inputs per range are the base count times these.
constexpr uint64_t kQuickScale = 32, kLongScale = 1000;

constexpr uint64_t kSign = 0x8000000000000000;
constexpr uint64_t kMag = 0x7FFFFFFFFFFFFFFF;

using vesk_test::bits;
using vesk_test::val;

// Every special class of the catalogue (shared.txt), both signs: zeros,
// subnormals, the normal extremes, infinities, quiet and signalling NaNs with
// payloads, and a few plain values.
std::vector<uint64_t> specials() {
  std::vector<uint64_t> v;
  for (uint64_t m : vesk_catalogue::group("shared", "special values").xs()) {
    v.push_back(m);
    v.push_back(m | kSign);
  }
  return v;
}

// A group of the catalogue's file `file`: its x, or its pairs.
Batch listed(const std::string& file, const std::string& name, bool both_signs = false) {
  Batch b;
  for (const auto& e : vesk_catalogue::group(file, name).entries) {
    if (e.arguments == 2) {
      b.add(e.x, e.y);
      continue;
    }
    b.add(e.x);
    if (both_signs) b.add(e.x ^ kSign);
  }
  return b;
}

std::vector<uint64_t> thresholds(const std::string& file, const std::string& name = "thresholds") {
  return vesk_catalogue::group(file, name).xs();
}

uint64_t with_sign(Rng& r, uint64_t m) { return (m & kMag) | ((r() & 1) ? kSign : 0); }

// A value with a random fraction in the binade of biased exponent e.
uint64_t in_binade(Rng& r, uint64_t e, bool negative) {
  return (negative ? kSign : 0) | (e << 52) | (r() & 0x000FFFFFFFFFFFFF);
}

uint64_t any_binade(Rng& r, int lo, int hi) {  // biased exponents lo..hi
  const uint64_t e = static_cast<uint64_t>(lo) + r() % static_cast<uint64_t>(hi - lo + 1);
  return in_binade(r, e, (r() & 1) != 0);
}

// A uniform double in [a, b): the 64 random bits scaled to [0, 1) (rounded,
// and kept below 1), then a + u (b - a) as u (b - a) + a.  These are the draws
// of libstdc++'s uniform_real_distribution<double> over a 64-bit engine, bit
// for bit, written out so that they do not depend on the C++ library and do
// not evaluate a long double logarithm per draw, as that code does when Clang
// builds it (a quad-precision software routine on aarch64).
double uniform(Rng& r, double a, double b) {
  double u = static_cast<double>(r()) * 0x1p-64;
  if (u >= 1.0) u = 0x1.fffffffffffffp-1;  // the largest double below 1
  return (u * (b - a)) + a;
}

// Consecutive doubles around each threshold: [t - k, t + k] in bit-pattern
// order of the magnitude, with both signs.
Batch dense(const std::vector<uint64_t>& thresholds, int64_t k) {
  Batch b;
  for (uint64_t t : thresholds)
    for (uint64_t s : {uint64_t{0}, kSign})
      for (int64_t d = -k; d <= k; ++d) {
        const int64_t m = static_cast<int64_t>(t & kMag) + d;
        if (m < 0 || m > static_cast<int64_t>(0x7FF0000000000000)) continue;
        b.add(static_cast<uint64_t>(m) | s);
      }
  return b;
}

// Doubles closest to multiples of pi/2: for each binade of |x| from 1 up,
// the best approximations m*2^(E-52) of multiples of pi/2 from the continued
// fraction of 2^(E-52)*2/pi, their multiples inside the binade and their
// neighbours; and the nearest doubles to k*pi/2 for k = 1 .. kmax.
std::vector<uint64_t> near_half_pi_multiples(int kmax) {
  std::vector<uint64_t> out;
  mpfr_t two_over_pi, a, t, one;
  mpfr_inits2(1400, two_over_pi, a, t, one, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(t, MPFR_RNDN);
  mpfr_ui_div(two_over_pi, 2, t, MPFR_RNDN);
  mpfr_set_ui(one, 1, MPFR_RNDN);
  const unsigned __int128 lo = static_cast<unsigned __int128>(1) << 52, hi = lo << 1;
  for (int E = 0; E <= 1023; ++E) {
    // alpha = frac(2^(E-52) * 2/pi)
    mpfr_mul_2si(a, two_over_pi, E - 52, MPFR_RNDN);
    mpfr_frac(a, a, MPFR_RNDN);
    unsigned __int128 q_prev = 1, q = 0;  // q_{-2} = 1, q_{-1} = 0
    std::vector<unsigned __int128> qs;
    for (int it = 0; it < 200 && mpfr_sgn(a) != 0; ++it) {
      mpfr_ui_div(a, 1, a, MPFR_RNDN);
      mpfr_floor(t, a);
      const unsigned long ak = mpfr_get_ui(t, MPFR_RNDZ);
      mpfr_sub(a, a, t, MPFR_RNDN);
      const unsigned __int128 qn = static_cast<unsigned __int128>(ak) * q + q_prev;
      if (qn >= hi || ak == ~0ul) break;
      q_prev = q;
      q = qn;
      qs.push_back(q);
    }
    const size_t keep = qs.size() < 4 ? qs.size() : 4;
    for (size_t i = qs.size() - keep; i < qs.size(); ++i) {
      const unsigned __int128 qk = qs[i];
      if (qk == 0) continue;
      const unsigned __int128 first = qk >= lo ? 1 : (lo + qk - 1) / qk;
      for (unsigned __int128 mult = first; mult < first + 3; ++mult) {
        const unsigned __int128 m = qk * mult;
        if (m < lo || m >= hi) continue;
        for (int d = -2; d <= 2; ++d) {
          const uint64_t mm = static_cast<uint64_t>(m) + static_cast<uint64_t>(static_cast<int64_t>(d));
          if (mm < static_cast<uint64_t>(lo) || mm >= static_cast<uint64_t>(hi)) continue;
          const double x = std::ldexp(static_cast<double>(mm), E - 52);  // exact
          out.push_back(bits(x));
          out.push_back(bits(x) | kSign);
        }
      }
    }
  }
  mpfr_const_pi(t, MPFR_RNDN);
  for (int k = 1; k <= kmax; ++k) {
    mpfr_mul_ui(a, t, static_cast<unsigned long>(k), MPFR_RNDN);
    mpfr_div_2ui(a, a, 1, MPFR_RNDN);
    const uint64_t b = bits(mpfr_get_d(a, MPFR_RNDN));
    for (int d = -2; d <= 2; ++d) {
      out.push_back(b + static_cast<uint64_t>(static_cast<int64_t>(d)));
      out.push_back((b + static_cast<uint64_t>(static_cast<int64_t>(d))) | kSign);
    }
  }
  mpfr_clears(two_over_pi, a, t, one, static_cast<mpfr_ptr>(nullptr));
  return out;
}

// Arguments from 2^21 up whose remainder by pi/2 lies in the cosine kernel's
// window, |x - N pi/2| in (0.78125, 0.78125 + 2^-21): in the binade of
// x = M 2^(E-52), x 2/pi = M beta (mod 1) for beta = frac(2^(E-52) 2/pi),
// held in units of 2^-126 (so that the products of fractions are integer
// products mod 2^126).  A convergent's denominator q of beta, with
// |q beta - p| = eps below a quarter of the window, moves the fraction by eps
// per step: from a random M0, M = M0 + k q for the k that lands it in the
// window (at a point drawn in it).  A binade whose step would take M out of
// it is drawn again; a draw outside the window by these 126 bits is dropped.
using u128 = unsigned __int128;
constexpr u128 kOne126 = u128{1} << 126, kMask126 = kOne126 - 1;

struct WindowSteps {
  u128 window_lo = 0, width = 0;  // the window's fractions (positive remainders)
  struct Step {
    u128 beta = 0, q = 0, eps = 0;  // eps = 0: no usable step in the binade
    bool up = true;                 // q beta - p = +eps (else -eps)
  } step[1024];                     // by E
};

const WindowSteps& window_steps() {
  static const WindowSteps steps = [] {
    WindowSteps w;
    mpfr_t two_over_pi, a;
    mpfr_inits2(1400, two_over_pi, a, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_ui_div(two_over_pi, 2, a, MPFR_RNDN);
    const auto fixed126 = [&a]() {  // a in [0, 1) in units of 2^-126, truncated
      mpfr_mul_2ui(a, a, 63, MPFR_RNDN);
      const uint64_t hi = mpfr_get_ui(a, MPFR_RNDZ);
      mpfr_sub_ui(a, a, hi, MPFR_RNDN);
      mpfr_mul_2ui(a, a, 63, MPFR_RNDN);
      return (static_cast<u128>(hi) << 63) | mpfr_get_ui(a, MPFR_RNDZ);
    };
    mpfr_mul_d(a, two_over_pi, 0.78125, MPFR_RNDN);
    w.window_lo = fixed126();
    mpfr_mul_d(a, two_over_pi, 0.78125 + 0x1p-21, MPFR_RNDN);
    w.width = fixed126() - w.window_lo;
    for (int e = 21; e <= 1023; ++e) {
      mpfr_mul_2si(a, two_over_pi, e - 52, MPFR_RNDN);
      mpfr_frac(a, a, MPFR_RNDN);
      WindowSteps::Step& s = w.step[e];
      s.beta = fixed126();
      // Euclid on (2^126, beta): remainder i is |q_i beta - p_i|, of sign (-1)^i.
      u128 r_prev = kOne126, r_cur = s.beta, q_prev = 0, q_cur = 1;
      bool up = true;
      while (r_cur >= w.width / 4 && r_cur != 0 && q_cur < (u128{1} << 51)) {
        const u128 c = r_prev / r_cur, r_next = r_prev - (c * r_cur), q_next = q_prev + (c * q_cur);
        r_prev = r_cur;
        r_cur = r_next;
        q_prev = q_cur;
        q_cur = q_next;
        up = !up;
      }
      if (r_cur != 0 && r_cur < w.width / 4 && q_cur < (u128{1} << 51)) s = {s.beta, q_cur, r_cur, up};
    }
    mpfr_clears(two_over_pi, a, static_cast<mpfr_ptr>(nullptr));
    mpfr_free_cache();  // pi's, held for this thread, which is a worker that ends with its tasks
    return w;
  }();
  return steps;
}

void huge_window_arguments(Rng& r, size_t n, Batch& b) {
  const WindowSteps& w = window_steps();
  const size_t end = b.size() + n;
  while (b.size() < end) {
    const int e = 21 + static_cast<int>(r() % 1003);
    const WindowSteps::Step& s = w.step[e];
    if (s.eps == 0) continue;
    const uint64_t m0 = (uint64_t{1} << 52) + (r() & ((uint64_t{1} << 51) - 1));
    u128 target = w.window_lo + (w.width / 4) + (static_cast<u128>(r()) % (w.width / 2));
    if (r() & 1) target = kOne126 - target;  // a negative remainder
    const u128 at = (static_cast<u128>(m0) * s.beta) & kMask126;
    const u128 k = ((s.up ? target - at : at - target) & kMask126) / s.eps;
    if (k >= (u128{1} << 51) || k * s.q >= (u128{1} << 51)) continue;
    const uint64_t m = m0 + static_cast<uint64_t>(k * s.q);
    const u128 f = (static_cast<u128>(m) * s.beta) & kMask126, g = kOne126 - f;
    const auto inside = [&w](u128 v) { return v > w.window_lo && v < w.window_lo + w.width; };
    if (!inside(f) && !inside(g)) continue;
    b.add(with_sign(r, bits(std::ldexp(static_cast<double>(m), e - 52))));  // exact
  }
}

Range fixed(std::string name, Batch b) {
  Range r;
  r.name = std::move(name);
  r.fixed = std::move(b);
  return r;
}

Range drawn(std::string name, uint64_t count, std::function<void(Rng&, size_t, Batch&)> f) {
  Range r;
  r.name = std::move(name);
  r.count = count;
  r.draw = std::move(f);
  return r;
}

Range sweep() {
  Range r;
  r.name = "float32 sweep";
  r.count = uint64_t{1} << 32;
  r.float32 = true;
  return r;
}

// A seeded multiple m pi/2 (m from 1 to 2^20, of random size) plus or minus
// the magnitude w, with a random sign: an argument that the reduction takes
// to a remainder near +-w.
uint64_t plus_half_pi_multiple(Rng& r, uint64_t w) {
  const uint64_t a = r();
  const double m = static_cast<double>(1 + a % (uint64_t{1} << (r() % 21)));
  const double sgn = (r() & 1) ? 1.0 : -1.0;
  return with_sign(r, bits(m * 1.5707963267948966 + sgn * val(w)));
}

// Ranges every one-argument function gets: special values, uniform bit
// patterns, and every binade of both signs (subnormals, infinities and NaNs
// included).
void common_one_arg(std::vector<Range>& rs, uint64_t scale) {
  Batch s;
  for (uint64_t x : specials()) s.add(x);
  rs.push_back(fixed("special values", std::move(s)));
  rs.push_back(drawn("random bits", 20000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) b.add(r());
  }));
  rs.push_back(drawn("every binade", 4096 * 20 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) b.add(any_binade(r, 0, 2047));
  }));
}

// Draws values uniformly in [a, b] with a random sign flip when signed.
std::function<void(Rng&, size_t, Batch&)> uniform_in(double a, double b) {
  return [a, b](Rng& r, size_t n, Batch& out) {
    for (size_t i = 0; i < n; ++i) out.add(bits(uniform(r, a, b)));
  };
}

// Magnitudes log-uniform over the biased exponents lo..hi, random sign.
std::function<void(Rng&, size_t, Batch&)> binades(int lo, int hi) {
  return [lo, hi](Rng& r, size_t n, Batch& out) {
    for (size_t i = 0; i < n; ++i) out.add(any_binade(r, lo, hi));
  };
}

// Exponents for the power function: mostly moderate, some integers, some huge.
uint64_t pow_y(Rng& r) {
  switch (r() % 6) {
    case 0: return bits(uniform(r, -40.0, 40.0));
    case 1: return bits(static_cast<double>(static_cast<int64_t>(r() % 2001) - 1000));
    case 2: {  // integers of every size, odd or even
      const int k = static_cast<int>(r() % 63);
      const double m = std::ldexp(static_cast<double>(r() >> 11), k - 53);
      return bits(std::floor(m)) | ((r() & 1) ? kSign : 0);
    }
    case 3: return any_binade(r, 1023 - 60, 1023 + 70);
    case 4: return any_binade(r, 0, 2046);
    default: return r();
  }
}

uint64_t pow_x(Rng& r) {
  switch (r() % 5) {
    case 0: return any_binade(r, 1023 - 30, 1023 + 30);
    case 1: return any_binade(r, 0, 2046);
    case 2: {
      const uint64_t m = bits(uniform(r, 0.0, 4.0));
      return m | ((r() & 1) ? kSign : 0);
    }
    case 3: {
      const uint64_t m = 0x3FF0000000000000 + (r() % 4096) - 2048;
      return m | ((r() & 1) ? kSign : 0);
    }
    default: return r();
  }
}

// A positive value whose high word has the fraction bits f (of the binade
// below, when f is negative) and whose low word is lo: half of the time in
// the binade of 1/2 or 1, where log and power take k = 0 and the bits of
// their small results depend most on the path; else in a seeded binade, and
// an eighth of the time scaled into the subnormals, which both routines
// scale back by a power of 2 and so see with the same fraction bits.
uint64_t with_fraction(Rng& r, int32_t f, uint64_t lo) {
  const uint64_t kind = r() % 8;
  uint64_t e;
  if (kind == 0) e = 33 + r() % 22;
  else if (kind < 5) e = 0x3FE + (r() & 1);
  else e = 1 + r() % 2046;
  const uint64_t m = (e << 52) + static_cast<uint64_t>(int64_t{f} * (int64_t{1} << 32)) + lo;
  return kind == 0 ? bits(val(m) * 0x1p-54) : m;
}

// Random low words in the high-word unit below, at and above each bound of
// the function (high_words.h), about 2 per_unit inputs in each unit (half of
// them negative where the sign is drawn); the other argument of power and mod
// drawn to suit the bound.
Range high_word_range(const std::string& fn, uint64_t per_unit) {
  const std::vector<HighWordBound> bounds = high_word_bounds(fn);
  return drawn("high-word bounds", bounds.size() * 3 * 2 * per_unit, [bounds](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const HighWordBound& w = bounds[r() % bounds.size()];
      const int32_t high = w.high + static_cast<int32_t>(r() % 3) - 1;
      const uint64_t lo = r() & 0xFFFFFFFF;
      const uint64_t sign = (r() & 1) ? kSign : 0;
      const uint64_t x = sign | (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | lo;
      switch (w.word) {
        case Word::kMagnitude: b.add(x); break;
        case Word::kWindow: b.add((r() & 1) ? x : plus_half_pi_multiple(r, x & kMag)); break;
        case Word::kFraction: b.add(with_fraction(r, high, lo)); break;
        case Word::kBaseInfiniteY: b.add(x, 0x7FF0000000000000 | ((r() & 1) ? kSign : 0)); break;
        case Word::kBaseHugeY: {
          const uint64_t y = any_binade(r, 1023 + 31, 1023 + 63);
          b.add(x, y);
          break;
        }
        case Word::kBaseHugerY: {
          const uint64_t y = any_binade(r, 1023 + 64, 2046);
          b.add(x, y);
          break;
        }
        case Word::kBaseFraction: {  // a seeded y, or mostly one with |y log2 x| from 512 to 1022
          const uint64_t base = with_fraction(r, high, lo) | sign;
          uint64_t y;
          if ((r() & 3) == 0) {
            y = pow_y(r);
          } else {
            const double z = uniform(r, 512.0, 1022.0);
            y = bits(((r() & 1) ? z : -z) / std::log2(std::fabs(val(base))));
          }
          b.add(base, y);
          break;
        }
        case Word::kExponent: {
          uint64_t base;
          if (r() & 1) {
            base = pow_x(r);
          } else {  // |x| within 2^-20 of 1
            const int e = -20 - static_cast<int>(r() % 33);
            base = with_sign(r, bits(1.0 + std::ldexp(uniform(r, -1.0, 1.0), e)));
          }
          b.add(base, x);
          break;
        }
        case Word::kProduct: {
          const uint64_t base = any_binade(r, 1023 - 30, 1023 + 30) & kMag;
          b.add(base, bits(val(x) / std::log2(val(base))));
          break;
        }
        case Word::kGap: {
          const uint64_t ey = 1 + r() % (2046 - 66);
          const uint64_t kind = r() % 4;  // the fraction of y's high word: 0, all ones or seeded
          const uint64_t fy = kind == 0 ? 0 : kind == 1 ? 0xFFFFF : r() & 0xFFFFF;
          const uint64_t y = with_sign(r, (ey << 52) | (fy << 32) | (r() & 0xFFFFFFFF));
          const uint64_t hy = (y & kMag) >> 32;
          b.add(sign | ((hy + static_cast<uint64_t>(high)) << 32) | lo, y);
          break;
        }
      }
    }
  });
}

// Ranges both two-argument functions get: every pair of special values and
// uniform bit patterns.
void common_two_arg(std::vector<Range>& rs, uint64_t scale) {
  Batch s;
  const auto sp = specials();
  for (uint64_t x : sp)
    for (uint64_t y : sp) s.add(x, y);
  rs.push_back(fixed("special pairs", std::move(s)));
  rs.push_back(drawn("random bits", 10000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = r();
      b.add(r(), y);
    }
  }));
}

std::vector<Range> pow_ranges(bool long_mode) {
  const uint64_t scale = long_mode ? kLongScale * 5 / 4 : kQuickScale;
  std::vector<Range> rs;
  common_two_arg(rs, scale);
  rs.push_back(drawn("mixed bases and exponents", 60000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = pow_y(r);
      b.add(pow_x(r), y);
    }
  }));
  rs.push_back(drawn("fast-path exponents", 5000 * scale, [sp = specials()](Rng& r, size_t n, Batch& b) {
    const double ys[] = {2.0, 1.0, 0.0, -0.0, -1.0, 0.5, -0.5, 3.0};
    for (size_t i = 0; i < n; ++i) {
      const uint64_t x = (r() & 3) == 0 ? sp[r() % sp.size()] : pow_x(r);
      b.add(x, bits(ys[r() % 8]));
    }
  }));
  rs.push_back(drawn("negative bases, integer exponents", 20000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t x = any_binade(r, 1023 - 40, 1023 + 40) | kSign;
      const double lx = std::fabs(std::log2(std::fabs(val(x))));
      const double ymax = lx > 1e-3 ? 1100.0 / lx : 1e6;
      const double y = std::floor(uniform(r, -ymax, ymax));
      b.add(x, bits(y));
    }
  }));
  // x^y near 2^1024, 2^-1022 and 2^-1075: the overflow and underflow
  // decisions and subnormal results.
  rs.push_back(drawn("results near overflow, underflow, subnormal", 40000 * scale,
                     [](Rng& r, size_t n, Batch& b) {
                       for (size_t i = 0; i < n; ++i) {
                         uint64_t x = any_binade(r, 1, 2046) & kMag;
                         const double l2 = std::log2(val(x));
                         if (std::fabs(l2) < 1e-9) continue;
                         const double zs[] = {uniform(r, 1018.0, 1026.0), uniform(r, -1080.0, -1018.0),
                                              uniform(r, -1076.0, -1073.0)};
                         double y = zs[r() % 3] / l2;
                         if ((r() & 3) == 0) {  // negative base with an integer exponent
                           y = std::round(y);
                           x |= kSign;
                         }
                         b.add(x, bits(y));
                       }
                     }));
  // Exact powers of two at the ends of the range: z = y log2 x is exactly
  // 1024, -1074, -1075 or just inside.
  Batch p2;
  for (int k = 1; k <= 16; ++k)
    for (double z : {1024.0, 1023.0, -1022.0, -1074.0, -1075.0, -1074.5, -1022.5, 1023.9999999999999})
      for (int s : {1, -1}) {
        const double x = std::ldexp(1.0, s * k);
        const double y = z / (s * k);
        p2.add(bits(x), bits(y));
        p2.add(bits(-x), bits(y));
        p2.add(bits(x), bits(y) + 1);
        p2.add(bits(x), bits(y) - 1);
      }
  rs.push_back(fixed("powers of two at the range ends", std::move(p2)));
  rs.push_back(drawn("bases near 1, huge exponents", 20000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t a = r();
      const uint64_t k = r() % 34;
      const int64_t d = static_cast<int64_t>(a % (uint64_t{1} << k)) * ((r() & 1) ? 1 : -1);
      uint64_t x = static_cast<uint64_t>(static_cast<int64_t>(0x3FF0000000000000) + d);
      uint64_t y = any_binade(r, 1023 + 20, 1023 + 70);
      if ((r() & 3) == 0) {  // odd integer exponents keep a negative base's sign
        const double yi = std::floor(val(y));
        y = bits(std::fmod(yi, 2.0) == 0.0 ? yi + 1.0 : yi);
        x |= kSign;
      }
      b.add(x, y);
    }
  }));
  // The thresholds of y with random bases, and of x with random exponents.
  const int64_t k = long_mode ? 20000 : 300;
  Batch dy = dense(thresholds("pow", "exponent thresholds"), k), dx = dense(thresholds("pow", "base thresholds"), k);
  rs.push_back(drawn("exponent thresholds", dy.size(), [dy](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = dy.xs[r() % dy.size()];
      b.add(pow_x(r), y);
    }
  }));
  rs.push_back(drawn("base thresholds", dx.size(), [dx](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = pow_y(r);
      b.add(dx.xs[r() % dx.size()], y);
    }
  }));
  // Bases in [sqrt(3)/2, sqrt(3/2)), which log2 takes around 1 with no power
  // of 2 taken out, and |y log2 x| from 800 to 1022: there the low parts of
  // log2 x reach the result least diluted by the exponent of x and most
  // magnified by y.  The last bit of one of their constants (cp_l) changes
  // about 3.5 results in 10^6 here, against 3 in 10^7 for x in [0.5, 2) and y
  // in [-1000, 1000].
  rs.push_back(drawn("bases around 1, large normal results", 60000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const double x = uniform(r, 0.8660254037844386, 1.2247448713915889);
      const double z = uniform(r, 800.0, 1022.0);
      b.add(bits(x), bits(((r() & 1) ? z : -z) / std::log2(x)));
    }
  }));
  rs.push_back(high_word_range("pow", 64 * scale));
  // (after the drawn ranges, whose seeds depend on their place)
  rs.push_back(fixed("last bit on one step", listed("pow", "last bit on one step")));
  rs.push_back(fixed("worst cases for accuracy", listed("pow", "worst cases for accuracy")));
  return rs;
}

std::vector<Range> mod_ranges(bool long_mode) {
  const uint64_t scale = long_mode ? kLongScale : kQuickScale;
  std::vector<Range> rs;
  common_two_arg(rs, scale);
  // Every pair of binades: exponent differences from -2046 to 2046.
  rs.push_back(drawn("any two binades", 20000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = any_binade(r, 0, 2046);
      b.add(any_binade(r, 0, 2046), y);
    }
  }));
  rs.push_back(drawn("close exponents", 20000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const int ex = 1 + static_cast<int>(r() % 2046);
      const int ey = std::max(0, ex - static_cast<int>(r() % 64));
      const uint64_t y = in_binade(r, static_cast<uint64_t>(ey), r() & 1);
      b.add(in_binade(r, static_cast<uint64_t>(ex), r() & 1), y);
    }
  }));
  // x within a few units of k*y: the snapping step decides these.
  rs.push_back(drawn("near multiples of a non-integer divisor", 40000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const double y = (r() & 1) ? uniform(r, 0.001, 10.0) : val(any_binade(r, 1023 - 40, 1023 + 60) & kMag);
      const int e = static_cast<int>(r() % 60) - 52;
      const double k = std::floor(std::ldexp(static_cast<double>(r() >> 11), e)) + 1.0;
      const uint64_t x = bits(k * y) + static_cast<uint64_t>(static_cast<int64_t>(r() % 9) - 4);
      const uint64_t sy = with_sign(r, bits(y));
      b.add(with_sign(r, x), sy);
    }
  }));
  rs.push_back(drawn("the decimal fractions", 5000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const double y = static_cast<double>(1 + r() % 999) / 1000.0;
      const double x = static_cast<double>(r() % 100000) / 1000.0;
      const uint64_t sy = with_sign(r, bits(y));
      b.add(with_sign(r, bits(x)), sy);
    }
  }));
  rs.push_back(drawn("integer divisors", 10000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const int e = static_cast<int>(r() % 80) - 53;
      const double y = std::floor(std::ldexp(static_cast<double>(r() >> 11), e)) + 1.0;
      const uint64_t sy = with_sign(r, bits(y));
      b.add(any_binade(r, 1, 2046), sy);
    }
  }));
  rs.push_back(drawn("subnormal operands", 10000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = any_binade(r, 0, 2);
      b.add(any_binade(r, 0, 3), y);
    }
  }));
  rs.push_back(high_word_range("mod", 64 * scale));
  rs.push_back(fixed("worst cases for accuracy", listed("mod", "worst cases for accuracy")));
  return rs;
}

// The one-argument bands of the array part.
std::vector<Band> single_bands(const std::string& fn) {
  constexpr uint64_t kMax = 0x7FEFFFFFFFFFFFFF, kMinNormal = 0x0010000000000000;
  constexpr uint64_t kBand = uint64_t{1} << 26;  // ulps around the largest double and the smallest normal
  auto one = [](uint64_t (*f)(Rng&)) { return [f](Rng& r, Batch& b) { b.add(f(r)); }; };
  std::vector<Band> v = {
      {"any bit pattern", 12, one([](Rng& r) -> uint64_t { return r(); })},
      {"near the largest double", 8, one([](Rng& r) { return with_sign(r, kMax - r() % kBand); })},
      {"near the smallest normal", 8, one([](Rng& r) { return with_sign(r, kMinNormal + r() % (2 * kBand) - kBand); })},
      {"subnormals", 8, one([](Rng& r) { return with_sign(r, r() & (0x000FFFFFFFFFFFFF >> (r() % 52))); })},
      {"zeros", 3, one([](Rng& r) { return with_sign(r, 0); })},
      {"infinities", 3, one([](Rng& r) { return with_sign(r, 0x7FF0000000000000); })},
      {"NaNs with payloads", 8, one([](Rng& r) {
         // quiet (bit 51 set) or signalling (clear, payload not zero); a payload
         // of random bits or a single bit
         const uint64_t payload = (r() & 1) ? r() & 0x0007FFFFFFFFFFFF : uint64_t{1} << (r() % 51);
         const uint64_t quiet = (r() & 1) ? 0x0008000000000000 : 0;
         return with_sign(r, 0x7FF0000000000000 | quiet | (payload == 0 && quiet == 0 ? 1 : payload));
       })},
  };
  if (fn == "sin" || fn == "cos" || fn == "sincos")
    v.push_back({"huge arguments", 10, one([](Rng& r) {
                   // from 1647100 to 2^21, or any binade from 2^21 to 2^1023
                   if (r() & 1) return with_sign(r, bits(uniform(r, 1647100.0, 2097152.0)));
                   return any_binade(r, 1023 + 21, 2046);
                 })});
  return v;
}

}  // namespace

std::vector<Band> array_bands(const std::string& fn) {
  std::vector<Band> single = single_bands(fn);
  if (fn != "pow" && fn != "mod") return single;
  std::vector<Band> v;
  for (const Band& a : single)
    for (const Band& b : single)
      v.push_back({"x " + a.name + ", y " + b.name, a.weight * b.weight, [fa = a.draw, fb = b.draw](Rng& r, Batch& out) {
                     Batch t;
                     fa(r, t);
                     fb(r, t);
                     out.add(t.xs[0], t.xs[1]);
                   }});
  // The pair weights sum to (sum of the single weights)^2; the pair bands
  // below get about a tenth of the draws each.
  unsigned total = 0;
  for (const Band& a : single) total += a.weight;
  const unsigned tenth = total * total / 10;
  if (fn == "mod") {
    // |x| near the largest double and |x / y| below 2^51: the common lanes'
    // largest products.
    v.push_back({"x near the largest double, |x / y| < 2^51", tenth, [](Rng& r, Batch& out) {
                   const uint64_t x = with_sign(r, 0x7FEFFFFFFFFFFFFF - r() % (uint64_t{1} << 26));
                   out.add(x, in_binade(r, 2046 - r() % 51, r() & 1));
                 }});
  } else {
    // Bases near the ends of the normal range with moderate exponents: finite,
    // normal results on the lanes' path.
    v.push_back({"x near the largest double or the smallest normal, y in (-1, 1)", tenth, [](Rng& r, Batch& out) {
                   const uint64_t x = (r() & 1) ? 0x7FEFFFFFFFFFFFFF - r() % (uint64_t{1} << 26)
                                                : 0x0010000000000000 + r() % (uint64_t{1} << 26);
                   out.add(x, bits(uniform(r, -1.0, 1.0)));
                 }});
  }
  return v;
}

void float32_block(uint64_t first, uint64_t n, Batch& out) {
  for (uint64_t u = first; u < first + n; ++u) {
    const uint32_t f = static_cast<uint32_t>(u);
    const uint64_t sign = static_cast<uint64_t>(f >> 31) << 63;
    if ((f & 0x7FFFFFFF) > 0x7F800000) {  // NaN: keep quiet bit and payload
      out.add(sign | 0x7FF0000000000000 | (static_cast<uint64_t>(f & 0x007FFFFF) << 29));
    } else {
      out.add(bits(static_cast<double>(std::bit_cast<float>(f))));
    }
  }
}

std::vector<Range> ranges_for(const std::string& fn, bool long_mode) {
  if (fn == "pow") return pow_ranges(long_mode);
  if (fn == "mod") return mod_ranges(long_mode);
  std::vector<Range> rs;
  if (fn == "pi") return rs;
  const uint64_t scale = long_mode ? kLongScale : kQuickScale;
  const int64_t k = long_mode ? 200000 : 2000;
  common_one_arg(rs, scale);
  if (fn == "exp") {
    rs.push_back(fixed("thresholds", dense(thresholds("exp"), k)));
    rs.push_back(drawn("finite results", 30000 * scale, uniform_in(-746.0, 710.0)));
    rs.push_back(drawn("subnormal results", 30000 * scale, uniform_in(-745.2, -708.3)));
    rs.push_back(drawn("near overflow", 10000 * scale, uniform_in(709.0, 709.8)));
    rs.push_back(drawn("small arguments", 10000 * scale, binades(1023 - 40, 1023)));
  } else if (fn == "log") {
    rs.push_back(fixed("thresholds", dense(thresholds("log"), long_mode ? k / 4 : k / 2)));
    rs.push_back(drawn("positive, every binade", 40000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) b.add(any_binade(r, 0, 2046) & kMag);
    }));
    rs.push_back(drawn("near 1", 30000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) {
        const int e = -static_cast<int>(r() % 50);
        b.add(bits(1.0 + std::ldexp(uniform(r, -1.0, 1.0), e)));
      }
    }));
    rs.push_back(drawn("subnormals", 10000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) {
        const uint64_t m = r();
        b.add(m & (0x000FFFFFFFFFFFFF >> (r() % 52)));
      }
    }));
  } else if (fn == "sin" || fn == "cos" || fn == "sincos") {
    rs.push_back(fixed("thresholds", dense(thresholds("sin"), long_mode ? 50000 : 600)));
    Batch h;
    for (uint64_t x : near_half_pi_multiples(long_mode ? 2000000 : 20000)) h.add(x);
    rs.push_back(fixed("near multiples of pi/2", std::move(h)));
    rs.push_back(drawn("|x| < 8", 30000 * scale, uniform_in(-8.0, 8.0)));
    rs.push_back(drawn("medium range", 30000 * scale, uniform_in(-1647100.0, 1647100.0)));
    rs.push_back(drawn("huge range", 30000 * scale, binades(1023 + 20, 2046)));
    // |x| or a reduced argument in the cosine kernel's window (high word
    // 0x3FE90000): the argument itself, or that plus a multiple of pi/2 in the
    // small and medium ranges.
    rs.push_back(drawn("cosine kernel window", 5000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) {
        const uint64_t w = 0x3FE9000000000000 + (r() & 0xFFFFFFFF);
        if (r() & 1) {
          b.add(with_sign(r, w));
        } else {
          b.add(plus_half_pi_multiple(r, w));
        }
      }
    }));
  } else if (fn == "atan") {
    rs.push_back(fixed("thresholds", dense(thresholds("atan"), k)));
    rs.push_back(drawn("|x| < 3", 40000 * scale, uniform_in(-3.0, 3.0)));
    rs.push_back(drawn("2^-30 to 2^70", 40000 * scale, binades(1023 - 30, 1023 + 70)));
  } else if (fn == "floor") {
    rs.push_back(fixed("thresholds", dense(thresholds("floor"), long_mode ? 20000 : 300)));
    rs.push_back(drawn("halves and neighbours of integers", 40000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) {
        const int e = static_cast<int>(r() % 56) - 53;
        const double m = std::floor(std::ldexp(static_cast<double>(r() >> 11), e));
        const double v = (r() & 1) ? m + 0.5 : m;
        b.add(with_sign(r, bits(v) + static_cast<uint64_t>(static_cast<int64_t>(r() % 5) - 2)));
      }
    }));
    rs.push_back(drawn("2^-2 to 2^54", 40000 * scale, binades(1023 - 2, 1023 + 54)));
  } else if (fn == "sqrt") {
    rs.push_back(fixed("thresholds", dense(thresholds("sqrt"), k)));
  }
  // The hard cases found for the smallest faults, after the other ranges
  // (the seed of a drawn range depends on its place).
  const bool trig = fn == "sin" || fn == "cos" || fn == "sincos";
  if (fn == "exp" || fn == "log" || fn == "atan") rs.push_back(fixed("last bit on one step", listed(fn, "last bit on one step")));
  if (trig) {
    rs.push_back(fixed("last bit on the third stage", listed("sin", "last bit on the third stage", true)));
    // The medium range ends on a high word (0x413921FB): every low word of
    // the high words around it, n = 2^20 - 1 .. 2^20 + 1.
    rs.push_back(drawn("around the 1647100 bound", 2000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) b.add(bits(uniform(r, 1647098.5, 1647101.5)) | ((r() & 1) ? kSign : 0));
    }));
  }
  // The rest of the catalogue, after every drawn range.
  if (trig) {
    rs.push_back(fixed("nearest multiples of pi/2", listed("sin", "nearest multiples of pi/2", true)));
    rs.push_back(fixed("the cosine rule", listed("sin", "the cosine rule", true)));
    Batch worst = listed("sin", "worst cases for accuracy");
    for (uint64_t x : listed("cos", "worst cases for accuracy").xs) worst.add(x);
    rs.push_back(fixed("worst cases for accuracy", std::move(worst)));
  } else if (fn == "exp" || fn == "log" || fn == "atan") {
    rs.push_back(fixed("worst cases for accuracy", listed(fn, "worst cases for accuracy")));
  }
  // After every other range, so that their seeds stay as they are.  The
  // trigonometric functions have 39 bounds, the others a few.
  if (!high_word_bounds(fn).empty()) rs.push_back(high_word_range(fn, (trig ? 8 : 64) * scale));
  if (trig) rs.push_back(drawn("cosine kernel window from 2^21", 20 * scale, huge_window_arguments));
  if (long_mode && fn != "pow" && fn != "mod") rs.push_back(sweep());
  return rs;
}

}  // namespace vesk_campaign
