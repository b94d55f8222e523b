// One level of the lane kernels (VESK_LANES_N lanes), checked against the
// scalar exports; compiled once per level with that level's flags.
#include <cstring>

#include "array/lanes/exp.h"
#include "array/lanes/log.h"
#include "array/lanes/pow.h"
#include "explog_lanes.h"
#include "vesk.h"

#define VESK_LANES_CAT2(a, b) a##b
#define VESK_LANES_CAT(a, b) VESK_LANES_CAT2(a, b)
#define VESK_LANES_NAME(name) VESK_LANES_CAT(name, VESK_LANES_CAT(_n, VESK_LANES_N))

namespace vesk_lanes_test {

namespace {

constexpr int N = VESK_LANES_N;
using D = vesk::lanes::Lanes<N>::D;

uint64_t bits_of(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
double from(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

unsigned kernel(Fn fn, const double* x, const double* y, double* out) {
  D r;
  unsigned rare = 0;
  switch (fn) {
    case Fn::exp: rare = vesk::lanes::exp(vesk::lanes::load<D>(x), &r); break;
    case Fn::log: rare = vesk::lanes::log(vesk::lanes::load<D>(x), &r); break;
    case Fn::pow: rare = vesk::lanes::pow(vesk::lanes::load<D>(x), vesk::lanes::load<D>(y), &r); break;
  }
  vesk::lanes::store(out, r);
  return rare;
}

double scalar(Fn fn, double x, double y) {
  switch (fn) {
    case Fn::exp: return vesk_scalar_Exp(x);
    case Fn::log: return vesk_scalar_Log(x);
    case Fn::pow: return vesk_scalar_Power(x, y);
  }
  return 0.0;
}

}  // namespace

Outcome VESK_LANES_NAME(check)(Fn fn, const uint64_t* xs, const uint64_t* ys, size_t n) {
  Outcome o;
  if (n == 0) return o;
  for (size_t shift = 0; shift < 2; ++shift)
    for (size_t g = shift; g < n + shift; g += N) {
      double x[N], y[N], out[N];
      for (int i = 0; i < N; ++i) {
        const size_t at = (g + static_cast<size_t>(i)) % n;
        x[i] = from(xs[at]);
        y[i] = ys ? from(ys[at]) : 0.0;
      }
      const unsigned rare = kernel(fn, x, y, out);
      if ((rare >> N) != 0) ++o.stray_bits;
      for (int i = 0; i < N; ++i) {
        if ((rare >> i) & 1u) {
          ++o.rare;
          continue;
        }
        ++o.compared;
        const uint64_t want = bits_of(scalar(fn, x[i], y[i]));
        if (bits_of(out[i]) != want && ++o.mismatches <= 8)
          o.first.push_back({bits_of(x[i]), bits_of(y[i]), bits_of(out[i]), want});
      }
    }
  return o;
}

double VESK_LANES_NAME(through_lanes)(Fn fn, double x, double y) {
  // Earlier inputs fill the other lanes; the input's lane turns with each call.
  static thread_local double xs[N] = {}, ys[N] = {};
  static thread_local unsigned calls = 0;
  const int lane = static_cast<int>(calls++ % N);
  xs[lane] = x;
  ys[lane] = y;
  double out[N];
  const unsigned rare = kernel(fn, xs, ys, out);
  return ((rare >> lane) & 1u) ? scalar(fn, x, y) : out[lane];
}

}  // namespace vesk_lanes_test
