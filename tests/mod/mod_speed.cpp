// Rough timing of the modulus next to the platform's fmod and the
// shift-and-subtract reference: ns per call over 4096 seeded pairs, all called
// through function pointers, best of several rounds.  Not a test; run
//   build/release/tests/mod/mod_speed
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "mod/mod.h"
#include "mod_reference.h"
#include "vesk.h"

namespace {

using Fn = double (*)(double, double);

// std::fmod is an overload set, so this wrapper gives the timing loop one function that matches
// Fn.
double platform_fmod(double x, double y) { return std::fmod(x, y); }

double ns_per_call(Fn fn_, const std::vector<double>& xs, const std::vector<double>& ys) {
  // The pointer is volatile, so it is read again for each call and the compiler cannot inline the
  // callee; every candidate pays the same indirect call.
  Fn volatile fn = fn_;
  double best = 1e30, sink = 0.0;
  for (int round = 0; round < 7; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const int repeat = 40;
    // One round makes 40 * 4096 = 163840 calls, enough to dwarf the cost of reading the clock
    // twice.
    for (int k = 0; k < repeat; ++k)
      for (size_t i = 0; i < xs.size(); ++i) sink += fn(xs[i], ys[i]);
    const auto stop = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(stop - start).count() / (repeat * xs.size());
    // The minimum is kept rather than the mean, because interruptions can only lengthen a round.
    if (ns < best) best = ns;
  }
  // The volatile store makes the sum observable; without it the optimiser could drop work whose
  // result is unused.
  volatile double keep = sink;
  (void)keep;
  return best;
}

void row(const char* domain, std::uniform_real_distribution<double> dx, std::uniform_real_distribution<double> dy) {
  // The fixed seed restarts the engine for each domain, and the four functions are timed on the
  // same two vectors, so their ratios compare equal work.
  std::mt19937_64 rng(4096);
  std::vector<double> xs(4096), ys(4096);
  for (size_t i = 0; i < xs.size(); ++i) {
    xs[i] = dx(rng);
    ys[i] = dy(rng);
  }
  const double glibc = ns_per_call(platform_fmod, xs, ys);
  const double mod = ns_per_call(vesk_scalar_Mod, xs, ys);
  const double fast = ns_per_call(vesk::scalar_ModRemainder, xs, ys);
  const double reference = ns_per_call(vesk_test::reference_mod_remainder, xs, ys);
  std::printf("%-34s fmod %8.2f  Mod %7.2f (%.3fx)  phase A %7.2f  reference %8.2f  (%.1fx faster)\n", domain,
              glibc, mod, mod / glibc, fast, reference, reference / fast);
}

}  // namespace

int main() {
  std::printf("ns per call, throughput over 4096 pairs\n");
  row("x in [1, 1e10], y in [0.1, 10]", std::uniform_real_distribution<double>(1.0, 1e10),
      std::uniform_real_distribution<double>(0.1, 10.0));
  row("x near 1e300, y near 1e-10", std::uniform_real_distribution<double>(1e300, 2e300),
      std::uniform_real_distribution<double>(1e-10, 2e-10));
  // The exponent gap here is about 2086, close to the limit of 2097, so this is nearly the longest
  // loop the reference can run.
  row("x near 1e308, y subnormal", std::uniform_real_distribution<double>(1e308, 1.7e308),
      std::uniform_real_distribution<double>(1e-320, 4e-320));
  return 0;
}
