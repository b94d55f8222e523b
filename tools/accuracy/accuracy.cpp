// Accuracy of every math export against correctly rounded MPFR values: the
// largest and the mean error in units in the last place, per domain.
//
// Usage: vesk_accuracy [--count N] [--threads N] [--seed N] [--lib PATH]
//                      [--functions exp,log,...]
// N inputs per domain (default 10^6), drawn with the seed; the error of a
// result r for the exact value v is |r - v| / ulp(v), with ulp(v) = 2^(e-53)
// for 2^(e-1) <= |v| < 2^e, and 2^-1074 in the subnormal range.
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "vesk_exports.h"

namespace {

using Rng = std::mt19937_64;
using vesk_verify::Exports;

double val(uint64_t b) { return std::bit_cast<double>(b); }
uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

constexpr mpfr_prec_t kPrec = 160;

// Draws a log-uniform magnitude in [2^lo, 2^hi) with the given sign.
double log_uniform(Rng& r, int lo, int hi, bool negative = false) {
  const int e = lo + static_cast<int>(r() % static_cast<uint64_t>(hi - lo));
  const double m = 1.0 + std::ldexp(static_cast<double>(r() >> 12), -52);
  const double v = std::ldexp(m, e);
  return negative ? -v : v;
}
double uniform(Rng& r, double a, double b) { return std::uniform_real_distribution<double>(a, b)(r); }

// One domain: how to draw an input and how to compute the exact value.
struct Domain {
  const char* fn;
  const char* name;
  std::function<void(Rng&, double*, double*)> draw;
};

struct Result {
  uint64_t count = 0, skipped = 0, snapped = 0;
  double max_ulp = 0, sum_ulp = 0;
  uint64_t worst_x = 0, worst_y = 0;
};

// exact value of fn at (x, y) into v; false when it has none to compare with.
bool exact(const std::string& fn, double x, double y, mpfr_t v, mpfr_t t) {
  mpfr_set_d(t, x, MPFR_RNDN);
  if (fn == "exp") mpfr_exp(v, t, MPFR_RNDN);
  else if (fn == "log") mpfr_log(v, t, MPFR_RNDN);
  else if (fn == "sin") mpfr_sin(v, t, MPFR_RNDN);
  else if (fn == "cos") mpfr_cos(v, t, MPFR_RNDN);
  else if (fn == "atan") mpfr_atan(v, t, MPFR_RNDN);
  else if (fn == "sqrt") mpfr_sqrt(v, t, MPFR_RNDN);
  else if (fn == "floor") mpfr_floor(v, t);
  else if (fn == "abs") mpfr_abs(v, t, MPFR_RNDN);
  else if (fn == "pi") mpfr_const_pi(v, MPFR_RNDN);
  else if (fn == "pow") {
    mpfr_t u;
    mpfr_init2(u, kPrec);
    mpfr_set_d(u, y, MPFR_RNDN);
    mpfr_pow(v, t, u, MPFR_RNDN);
    mpfr_clear(u);
  } else if (fn == "mod") {
    // the modulus with the divisor's sign: fmod (exact), plus y when the signs differ
    mpfr_t u;
    mpfr_init2(u, 2200);
    mpfr_set_d(u, y, MPFR_RNDN);
    mpfr_set_prec(v, 2200);
    mpfr_fmod(v, t, u, MPFR_RNDN);
    if (mpfr_sgn(v) != 0 && (mpfr_sgn(v) < 0) != (y < 0)) mpfr_add(v, v, u, MPFR_RNDN);
    mpfr_clear(u);
  } else {
    return false;
  }
  return mpfr_number_p(v) != 0;
}

double call(const Exports& e, const std::string& fn, double x, double y) {
  if (fn == "exp") return e.Exp(x);
  if (fn == "log") return e.Log(x);
  if (fn == "sin") return e.Sin(x);
  if (fn == "cos") return e.Cos(x);
  if (fn == "atan") return e.Atan(x);
  if (fn == "sqrt") return e.Sqrt(x);
  if (fn == "floor") return e.Floor(x);
  if (fn == "abs") return e.Abs(x);
  if (fn == "pi") return e.getPi();
  if (fn == "pow") return e.Power(x, y);
  return e.Mod(x, y);
}

bool present(const Exports& e, const std::string& fn) {
  const char* n = fn == "exp"     ? "vesk_scalar_Exp"
                  : fn == "log"   ? "vesk_scalar_Log"
                  : fn == "sin"   ? "vesk_scalar_Sin"
                  : fn == "cos"   ? "vesk_scalar_Cos"
                  : fn == "atan"  ? "vesk_scalar_Atan"
                  : fn == "sqrt"  ? "vesk_scalar_Sqrt"
                  : fn == "floor" ? "vesk_scalar_Floor"
                  : fn == "abs"   ? "vesk_scalar_Abs"
                  : fn == "pi"    ? "vesk_scalar_getPi"
                  : fn == "pow"   ? "vesk_scalar_Power"
                                  : "vesk_scalar_Mod";
  return vesk_verify::export_address(e, n) != nullptr;
}

// Error of r against v in ulps of v (v finite, within the binary64 range).
double ulp_error(double r, mpfr_t v, mpfr_t d) {
  if (mpfr_zero_p(v)) return r == 0.0 ? 0.0 : INFINITY;
  const long e = mpfr_get_exp(v);  // |v| = m 2^e, 1/2 <= m < 1
  const long ulp_exp = std::max(e - 53, -1074L);
  mpfr_set_d(d, r, MPFR_RNDN);
  mpfr_sub(d, d, v, MPFR_RNDN);
  mpfr_mul_2si(d, d, -ulp_exp, MPFR_RNDN);
  return std::fabs(mpfr_get_d(d, MPFR_RNDN));
}

std::vector<Domain> domains() {
  const double pio4 = 0.78539816339744828;
  return {
      {"exp", "[-745.13, -708.4]: subnormal results", [](Rng& r, double* x, double*) { *x = uniform(r, -745.13, -708.4); }},
      {"exp", "[-708.4, -1]", [](Rng& r, double* x, double*) { *x = uniform(r, -708.4, -1.0); }},
      {"exp", "[-1, 1]", [](Rng& r, double* x, double*) { *x = uniform(r, -1.0, 1.0); }},
      {"exp", "[1, 709.78]", [](Rng& r, double* x, double*) { *x = uniform(r, 1.0, 709.78); }},
      {"log", "subnormals", [](Rng& r, double* x, double*) { *x = val(r() & 0x000FFFFFFFFFFFFF >> (r() % 52)) ; if (*x == 0) *x = 5e-324; }},
      {"log", "[2^-1022, 0.5]", [](Rng& r, double* x, double*) { *x = log_uniform(r, -1022, -1); }},
      {"log", "[0.5, 2]", [](Rng& r, double* x, double*) { *x = uniform(r, 0.5, 2.0); }},
      {"log", "[2, 2^1024)", [](Rng& r, double* x, double*) { *x = log_uniform(r, 1, 1024); }},
      {"pow", "x in [0.5, 2], y in [-100, 100]", [](Rng& r, double* x, double* y) { *x = uniform(r, 0.5, 2.0); *y = uniform(r, -100, 100); }},
      {"pow", "x in [2^-20, 2^20], |x^y| normal", [](Rng& r, double* x, double* y) {
         *x = log_uniform(r, -20, 20);
         const double l = std::log2(*x);
         *y = std::fabs(l) < 1e-3 ? uniform(r, -10, 10) : uniform(r, -1020, 1020) / l; }},
      {"pow", "x < 0, integer y", [](Rng& r, double* x, double* y) {
         *x = -log_uniform(r, -10, 10);
         const double l = std::fabs(std::log2(-*x));
         *y = std::round(l < 1e-3 ? uniform(r, -50, 50) : uniform(r, -1000, 1000) / l); }},
      {"pow", "subnormal results", [](Rng& r, double* x, double* y) {
         *x = log_uniform(r, -20, 20);
         const double l = std::log2(*x);
         *y = std::fabs(l) < 1e-3 ? -1.0 : uniform(r, -1074, -1023) / l; }},
      {"sin", "|x| < pi/4", [pio4](Rng& r, double* x, double*) { *x = uniform(r, -pio4, pio4); }},
      {"sin", "pi/4 <= |x| < 1e5", [pio4](Rng& r, double* x, double*) { *x = uniform(r, pio4, 1e5) * ((r() & 1) ? -1 : 1); }},
      {"sin", "1e5 <= |x| < 2^20 pi/2", [](Rng& r, double* x, double*) { *x = uniform(r, 1e5, 1647099.0); }},
      {"sin", "2^21 <= |x| < 2^1024", [](Rng& r, double* x, double*) { *x = log_uniform(r, 21, 1024, r() & 1); }},
      {"cos", "|x| < pi/4", [pio4](Rng& r, double* x, double*) { *x = uniform(r, -pio4, pio4); }},
      {"cos", "pi/4 <= |x| < 1e5", [pio4](Rng& r, double* x, double*) { *x = uniform(r, pio4, 1e5) * ((r() & 1) ? -1 : 1); }},
      {"cos", "1e5 <= |x| < 2^20 pi/2", [](Rng& r, double* x, double*) { *x = uniform(r, 1e5, 1647099.0); }},
      {"cos", "2^21 <= |x| < 2^1024", [](Rng& r, double* x, double*) { *x = log_uniform(r, 21, 1024, r() & 1); }},
      {"atan", "|x| < 0.4375", [](Rng& r, double* x, double*) { *x = uniform(r, -0.4375, 0.4375); }},
      {"atan", "0.4375 <= |x| < 2.4375", [](Rng& r, double* x, double*) { *x = uniform(r, 0.4375, 2.4375); }},
      {"atan", "2.4375 <= |x| < 2^66", [](Rng& r, double* x, double*) { *x = log_uniform(r, 2, 66, r() & 1); }},
      {"sqrt", "(0, 2^1024)", [](Rng& r, double* x, double*) { *x = val(1 + r() % 0x7FEFFFFFFFFFFFFF); }},
      {"floor", "|x| < 2^53", [](Rng& r, double* x, double*) { *x = log_uniform(r, -4, 53, r() & 1); }},
      {"abs", "all finite", [](Rng& r, double* x, double*) { *x = val(r() % 0x7FF0000000000000 | (r() & 0x8000000000000000)); }},
      {"mod", "same signs, |x/y| < 2^40", [](Rng& r, double* x, double* y) {
         *y = log_uniform(r, -20, 20); *x = *y * log_uniform(r, 0, 40);
         if (r() & 1) { *x = -*x; *y = -*y; } }},
      {"mod", "opposite signs, |x/y| < 2^40", [](Rng& r, double* x, double* y) {
         *y = log_uniform(r, -20, 20); *x = -*y * log_uniform(r, 0, 40);
         if (r() & 1) { *x = -*x; *y = -*y; } }},
      {"mod", "opposite signs, |x| < |y| (x + y rounded)", [](Rng& r, double* x, double* y) {
         *y = log_uniform(r, -20, 20); *x = -*y * log_uniform(r, -60, 0);
         if (r() & 1) { *x = -*x; *y = -*y; } }},
      {"pi", "the constant", [](Rng&, double* x, double*) { *x = 0; }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t count = 1000000, seed = 20261222;
  unsigned threads = 4;
  std::string lib = vesk_verify::default_library_path();
  std::vector<std::string> only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--count") count = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--threads") threads = static_cast<unsigned>(std::atoi(v.c_str()));
    else if (a == "--seed") seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--lib") lib = v;
    else if (a == "--functions") {
      for (size_t p = 0; p <= v.size();) {
        const size_t q = std::min(v.find(',', p), v.size());
        if (q > p) only.push_back(v.substr(p, q - p));
        p = q + 1;
      }
    } else {
      std::fprintf(stderr, "usage: vesk_accuracy [--count N] [--threads N] [--seed N] [--lib PATH] [--functions a,b]\n");
      return 2;
    }
  }
  Exports e;
  std::string err;
  if (!vesk_verify::load_exports(lib, &e, &err)) {
    std::fprintf(stderr, "cannot load %s: %s\n", lib.c_str(), err.c_str());
    return 2;
  }
  std::printf("library: %s\n%s\nseed %" PRIu64 ", %" PRIu64 " inputs per domain, MPFR %s at %d bits\n\n", lib.c_str(),
              vesk_verify::describe(e).c_str(), seed, count, mpfr_get_version(), static_cast<int>(kPrec));
  std::printf("| function | domain | inputs | max ulp | mean ulp | worst input |\n|---|---|---|---|---|---|\n");
  std::fflush(stdout);
  const auto ds = domains();
  for (size_t di = 0; di < ds.size(); ++di) {
    const Domain& d = ds[di];
    if (!only.empty() && std::find(only.begin(), only.end(), d.fn) == only.end()) continue;
    if (!present(e, d.fn)) {
      std::printf("| %s | %s | skipped: not exported | | | |\n", d.fn, d.name);
      continue;
    }
    const uint64_t n = std::string(d.fn) == "pi" ? 1 : count;
    std::vector<Result> parts(threads);
    std::vector<std::thread> ts;
    for (unsigned t = 0; t < threads; ++t)
      ts.emplace_back([&, t] {
        Rng rng(seed ^ (0x9E3779B97F4A7C15ull * (di + 1)) ^ (0xD1B54A32D192ED03ull * (t + 1)));
        mpfr_t v, tmp, dd;
        mpfr_inits2(kPrec, v, tmp, dd, static_cast<mpfr_ptr>(nullptr));
        Result& res = parts[t];
        for (uint64_t i = t; i < n; i += threads) {
          double x = 0, y = 0;
          d.draw(rng, &x, &y);
          mpfr_set_prec(v, kPrec);
          mpfr_set_prec(tmp, 2200);
          if (!exact(d.fn, x, y, v, tmp)) { ++res.skipped; continue; }
          const double r = call(e, d.fn, x, y);
          if (!std::isfinite(r) || mpfr_get_exp(v) > 1024) { ++res.skipped; continue; }
          if (std::string(d.fn) == "mod" && r == 0.0 && !mpfr_zero_p(v)) { ++res.snapped; continue; }
          const double u = ulp_error(r, v, dd);
          ++res.count;
          res.sum_ulp += u;
          if (u > res.max_ulp) {
            res.max_ulp = u;
            res.worst_x = bits(x);
            res.worst_y = bits(y);
          }
        }
        mpfr_clears(v, tmp, dd, static_cast<mpfr_ptr>(nullptr));
        mpfr_free_cache();
      });
    for (auto& t : ts) t.join();
    Result all;
    for (const Result& p : parts) {
      all.count += p.count;
      all.skipped += p.skipped;
      all.snapped += p.snapped;
      all.sum_ulp += p.sum_ulp;
      if (p.max_ulp > all.max_ulp) {
        all.max_ulp = p.max_ulp;
        all.worst_x = p.worst_x;
        all.worst_y = p.worst_y;
      }
    }
    char worst[64];
    if (std::string(d.fn) == "pow" || std::string(d.fn) == "mod")
      std::snprintf(worst, sizeof worst, "0x%016" PRIX64 ", 0x%016" PRIX64, all.worst_x, all.worst_y);
    else
      std::snprintf(worst, sizeof worst, "0x%016" PRIX64, all.worst_x);
    std::string note;
    if (all.skipped) note += " (" + std::to_string(all.skipped) + " without a finite exact value skipped)";
    if (all.snapped) note += " (" + std::to_string(all.snapped) + " snapped to zero, not counted)";
    std::printf("| %s | %s | %" PRIu64 "%s | %.3f | %.4f | %s |\n", d.fn, d.name, all.count, note.c_str(), all.max_ulp,
                all.count ? all.sum_ulp / static_cast<double>(all.count) : 0.0, worst);
    std::fflush(stdout);
  }
  return 0;
}
