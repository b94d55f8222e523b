// trig_lanes_bench: ns per element of the two- and four-lane sine, cosine,
// sincos and arctangent kernels (rare lanes through the scalar exports), the
// scalar exports one call per element, and SLEEF's AVX2 functions, in one run, on
// 10^6 random inputs (and on 4096, repeated, beside them).  Prints the best
// of the repetitions and the ratios.  Usage: trig_lanes_bench [repetitions]
//
// Under callgrind (valgrind --tool=callgrind --collect-atstart=no
// trig_lanes_bench 1) each measured loop of the first round is collected and
// dumped on its own, labelled "fn range n impl": instructions per element are
// the dump's Ir over n.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <valgrind/callgrind.h>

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
  lanes_bench::Unary scalar;
  lanes_bench::Pair scalar2;
  // the kernel's loop at a level: sin, cos, sincos or atan
  lanes_bench::Unary lanes_bench::Level::*unary;
  lanes_bench::Pair lanes_bench::Level::*pair;
};

// ns per element of one call of f over n elements.
template <class F>
double time_ns(F f, size_t n, const std::string& label) {
  const bool counted = RUNNING_ON_VALGRIND && !label.empty();
  if (counted) CALLGRIND_TOGGLE_COLLECT;
  const auto t0 = Clock::now();
  f();
  if (counted) {
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(label.c_str());
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(n);
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 15;
  if (!__builtin_cpu_supports("avx2")) {
    std::puts("no AVX2 on this processor");
    return 0;
  }
  using L = lanes_bench::Level;
  const auto& two = lanes_bench::kTwoLanes;
  const auto& four = lanes_bench::kFourLanes;
  const double pi = 3.141592653589793;
  const Row rows[] = {
      {"sin", "[-pi/4, pi/4]", -pi / 4, pi / 4, scalar_sin, nullptr, &L::sin, nullptr},
      {"sin", "[-pi, pi]", -pi, pi, scalar_sin, nullptr, &L::sin, nullptr},
      {"sin", "[-1e6, 1e6]", -1e6, 1e6, scalar_sin, nullptr, &L::sin, nullptr},
      {"cos", "[-pi/4, pi/4]", -pi / 4, pi / 4, scalar_cos, nullptr, &L::cos, nullptr},
      {"cos", "[-pi, pi]", -pi, pi, scalar_cos, nullptr, &L::cos, nullptr},
      {"cos", "[-1e6, 1e6]", -1e6, 1e6, scalar_cos, nullptr, &L::cos, nullptr},
      {"sincos", "[-pi/4, pi/4]", -pi / 4, pi / 4, nullptr, scalar_sincos, nullptr, &L::sincos},
      {"sincos", "[-pi, pi]", -pi, pi, nullptr, scalar_sincos, nullptr, &L::sincos},
      {"sincos", "[-1e6, 1e6]", -1e6, 1e6, nullptr, scalar_sincos, nullptr, &L::sincos},
      {"atan", "[-10, 10]", -10, 10, scalar_atan, nullptr, &L::atan, nullptr},
      {"atan", "[-1e3, 1e3]", -1e3, 1e3, scalar_atan, nullptr, &L::atan, nullptr},
  };
  // The SLEEF member that goes with a vesk member.
  const auto sleef_of = [](lanes_bench::Unary L::*m) {
    return m == &L::sin ? &L::sleef_sin : m == &L::cos ? &L::sleef_cos : &L::sleef_atan;
  };
  std::printf("%-7s %-14s %8s | %8s %8s %8s %8s | %8s %8s %8s | %s\n", "fn", "range", "n", "scalar", "2 lanes",
              "4 lanes", "SLEEF", "scal/4ln", "scal/2ln", "4ln/SLEEF", "rare lanes (4)");
  for (const size_t n : {size_t{1000000}, size_t{4096}}) {
    for (const Row& r : rows) {
      std::mt19937_64 rng(20261223);
      std::uniform_real_distribution<double> u(r.lo, r.hi);
      std::vector<double> x(n), a(n), b(n);
      for (auto& v : x) v = u(rng);
      // 4096 inputs: the same block repeated, as many elements as one 10^6 pass
      const size_t passes = n == 4096 ? 1000000 / 4096 : 1;
      size_t rare = 0;
      // The four in turn, `reps` rounds, the best of each: drifts of the
      // machine's load touch all alike.
      double t[4] = {1e30, 1e30, 1e30, 1e30};
      const char* const impl[4] = {"scalar", "2 lanes", "4 lanes", "SLEEF"};
      const size_t total = n * passes;
      const std::string label = std::string(r.fn) + " " + r.range + " " + std::to_string(n) + " ";
      for (int k = 0; k < reps; ++k) {
        for (int i = 0; i < 4; ++i) {
          const auto run = [&] {
            for (size_t p = 0; p < passes; ++p) {
              if (r.scalar) {
                const lanes_bench::Unary f = i == 0 ? r.scalar : i == 1 ? two.*r.unary : i == 2 ? four.*r.unary : four.*sleef_of(r.unary);
                const size_t h = f(x.data(), a.data(), n);
                if (i == 2) rare = h;
              } else {
                const lanes_bench::Pair f = i == 0 ? r.scalar2 : i == 1 ? two.*r.pair : i == 2 ? four.*r.pair : four.sleef_sincos;
                const size_t h = f(x.data(), a.data(), b.data(), n);
                if (i == 2) rare = h;
              }
            }
          };
          t[i] = std::min(t[i], time_ns(run, total, k == 0 ? label + impl[i] : ""));
        }
      }
      std::printf("%-7s %-14s %8zu | %8.2f %8.2f %8.2f %8.2f | %7.2fx %7.2fx %9.2f | %.6f\n", r.fn, r.range, n, t[0], t[1],
                  t[2], t[3], t[0] / t[2], t[0] / t[1], t[2] / t[3], static_cast<double>(rare) / static_cast<double>(n));
    }
  }
  return 0;
}
