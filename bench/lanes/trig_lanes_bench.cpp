// trig_lanes_bench: ns per element of the four-lane sine, cosine, sincos and
// arctangent kernels (rare lanes through the scalar exports), the scalar
// exports one call per element, and SLEEF's AVX2 functions, in one run, on
// 10^6 random inputs (and on 4096, repeated, beside them).  Prints the best
// of the repetitions and the ratios.  Usage: trig_lanes_bench [repetitions]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "lanes_bench.h"
#include "vesk.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t scalar_sin(const double* x, double* o, size_t n) {
  for (size_t i = 0; i < n; ++i) o[i] = vesk_scalar_Sin(x[i]);
  return 0;
}
size_t scalar_cos(const double* x, double* o, size_t n) {
  for (size_t i = 0; i < n; ++i) o[i] = vesk_scalar_Cos(x[i]);
  return 0;
}
size_t scalar_atan(const double* x, double* o, size_t n) {
  for (size_t i = 0; i < n; ++i) o[i] = vesk_scalar_Atan(x[i]);
  return 0;
}
size_t scalar_sincos(const double* x, double* s, double* c, size_t n) {
  for (size_t i = 0; i < n; ++i) vesk_scalar_SinCos(x[i], s + i, c + i);
  return 0;
}

struct Row {
  const char* fn;
  const char* range;
  double lo, hi;
  lanes_bench::Unary scalar, lanes, sleef;
  lanes_bench::Pair scalar2, lanes2, sleef2;
};

// Best ns per element over `reps` passes over x (cycled to `total` elements).
template <class F>
double time_ns(F f, size_t n, int reps) {
  double best = 1e30;
  for (int r = 0; r < reps; ++r) {
    const auto t0 = Clock::now();
    f();
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(n);
    best = std::min(best, ns);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 15;
  if (!__builtin_cpu_supports("avx2")) {
    std::puts("no AVX2 on this processor");
    return 0;
  }
  const auto& L = lanes_bench::kFourLanes;
  const double pi = 3.141592653589793;
  const Row rows[] = {
      {"sin", "[-pi/4, pi/4]", -pi / 4, pi / 4, scalar_sin, L.sin, L.sleef_sin, nullptr, nullptr, nullptr},
      {"sin", "[-pi, pi]", -pi, pi, scalar_sin, L.sin, L.sleef_sin, nullptr, nullptr, nullptr},
      {"sin", "[-1e6, 1e6]", -1e6, 1e6, scalar_sin, L.sin, L.sleef_sin, nullptr, nullptr, nullptr},
      {"cos", "[-pi/4, pi/4]", -pi / 4, pi / 4, scalar_cos, L.cos, L.sleef_cos, nullptr, nullptr, nullptr},
      {"cos", "[-pi, pi]", -pi, pi, scalar_cos, L.cos, L.sleef_cos, nullptr, nullptr, nullptr},
      {"cos", "[-1e6, 1e6]", -1e6, 1e6, scalar_cos, L.cos, L.sleef_cos, nullptr, nullptr, nullptr},
      {"sincos", "[-pi/4, pi/4]", -pi / 4, pi / 4, nullptr, nullptr, nullptr, scalar_sincos, L.sincos, L.sleef_sincos},
      {"sincos", "[-pi, pi]", -pi, pi, nullptr, nullptr, nullptr, scalar_sincos, L.sincos, L.sleef_sincos},
      {"sincos", "[-1e6, 1e6]", -1e6, 1e6, nullptr, nullptr, nullptr, scalar_sincos, L.sincos, L.sleef_sincos},
      {"atan", "[-10, 10]", -10, 10, scalar_atan, L.atan, L.sleef_atan, nullptr, nullptr, nullptr},
      {"atan", "[-1e3, 1e3]", -1e3, 1e3, scalar_atan, L.atan, L.sleef_atan, nullptr, nullptr, nullptr},
  };
  std::printf("%-7s %-14s %8s | %8s %8s %8s | %8s %8s | %s\n", "fn", "range", "n", "scalar", "lanes", "SLEEF",
              "scal/ln", "ln/SLEEF", "rare lanes");
  for (const size_t n : {size_t{1000000}, size_t{4096}}) {
    for (const Row& r : rows) {
      std::mt19937_64 rng(20261223);
      std::uniform_real_distribution<double> u(r.lo, r.hi);
      std::vector<double> x(n), a(n), b(n);
      for (auto& v : x) v = u(rng);
      // 4096 inputs: the same block repeated, as many elements as one 10^6 pass
      const size_t passes = n == 4096 ? 1000000 / 4096 : 1;
      size_t rare = 0;
      double ts, tl, tp;
      if (r.scalar) {
        ts = time_ns([&] { for (size_t p = 0; p < passes; ++p) r.scalar(x.data(), a.data(), n); }, n * passes, reps);
        tl = time_ns([&] { for (size_t p = 0; p < passes; ++p) rare = r.lanes(x.data(), a.data(), n); }, n * passes, reps);
        tp = time_ns([&] { for (size_t p = 0; p < passes; ++p) r.sleef(x.data(), a.data(), n); }, n * passes, reps);
      } else {
        ts = time_ns([&] { for (size_t p = 0; p < passes; ++p) r.scalar2(x.data(), a.data(), b.data(), n); }, n * passes, reps);
        tl = time_ns([&] { for (size_t p = 0; p < passes; ++p) rare = r.lanes2(x.data(), a.data(), b.data(), n); }, n * passes, reps);
        tp = time_ns([&] { for (size_t p = 0; p < passes; ++p) r.sleef2(x.data(), a.data(), b.data(), n); }, n * passes, reps);
      }
      std::printf("%-7s %-14s %8zu | %8.2f %8.2f %8.2f | %7.2fx %8.2f | %.6f\n", r.fn, r.range, n, ts, tl, tp, ts / tl,
                  tl / tp, static_cast<double>(rare) / static_cast<double>(n));
    }
  }
  return 0;
}
