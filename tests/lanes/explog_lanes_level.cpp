// One level of the lane kernels (VESK_LANES_N lanes), checked against the
// scalar exports; compiled once per level with that level's flags.
#include <cstring>

#include "array/lanes/exp.h"
#include "array/lanes/log.h"
#include "array/lanes/pow.h"
#include "explog_lanes.h"
#include "vesk.h"

// The extra level matters because ## pastes its operands unexpanded: going through VESK_LANES_CAT
// first turns VESK_LANES_N into its number, so with 2 lanes VESK_LANES_NAME(check) becomes
// check_n2.
#define VESK_LANES_CAT2(a, b) a##b
#define VESK_LANES_CAT(a, b) VESK_LANES_CAT2(a, b)
#define VESK_LANES_NAME(name) VESK_LANES_CAT(name, VESK_LANES_CAT(_n, VESK_LANES_N))

namespace vesk_lanes_test {

namespace {

constexpr int N = VESK_LANES_N;
using D = vesk::lanes::Lanes<N>::D;

// Results are compared as integers because == on doubles would take -0.0 for 0.0 and find every
// NaN unequal, even to itself.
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

// Bit l of the returned mask marks lane l as rare. y is loaded only for the two pow cases, which
// both run a single vector here.
unsigned kernel(Fn fn, const double* x, const double* y, double* out) {
  D r;
  unsigned rare = 0;
  switch (fn) {
    case Fn::exp: rare = vesk::lanes::exp(vesk::lanes::load<D>(x), &r); break;
    case Fn::log: rare = vesk::lanes::log(vesk::lanes::load<D>(x), &r); break;
    case Fn::pow:
    case Fn::pow_vectors: rare = vesk::lanes::pow(vesk::lanes::load<D>(x), vesk::lanes::load<D>(y), &r); break;
  }
  vesk::lanes::store(out, r);
  return rare;
}

double scalar(Fn fn, double x, double y) {
  switch (fn) {
    case Fn::exp: return vesk_scalar_Exp(x);
    case Fn::log: return vesk_scalar_Log(x);
    case Fn::pow:
    case Fn::pow_vectors: return vesk_scalar_Power(x, y);
  }
  return 0.0;
}

}  // namespace

Outcome VESK_LANES_NAME(check)(Fn fn, const uint64_t* xs, const uint64_t* ys, size_t n) {
  Outcome o;
  if (n == 0) return o;
  // Eight vectors a group for pow_vectors, one for the others.
  constexpr int B = 8;
  const int vectors = fn == Fn::pow_vectors ? B : 1;
  for (size_t shift = 0; shift < 2; ++shift)
    for (size_t g = shift; g < n + shift; g += static_cast<size_t>(vectors * N)) {
      double x[B * N], y[B * N], out[B * N];
      unsigned rare[B];
      for (int i = 0; i < vectors * N; ++i) {
        // The index wraps, so n need not be a multiple of the group size. With n = 5 and N = 2,
        // one vector a group, the passes pair elements (0,1) (2,3) (4,0), then (1,2) (3,4) (0,1);
        // a wrapped element is counted again.
        const size_t at = (g + static_cast<size_t>(i)) % n;
        x[i] = from(xs[at]);
        y[i] = ys ? from(ys[at]) : 0.0;
      }
      if (fn == Fn::pow_vectors) {
        D xv[B], yv[B], ov[B];
        for (int b = 0; b < B; ++b) {
          xv[b] = vesk::lanes::load<D>(x + b * N);
          yv[b] = vesk::lanes::load<D>(y + b * N);
        }
        vesk::lanes::pow_vectors<D, B>(xv, yv, ov, rare);
        for (int b = 0; b < B; ++b) vesk::lanes::store(out + b * N, ov[b]);
      } else {
        rare[0] = kernel(fn, x, y, out);
      }
      // Only the first `vectors` entries of rare are set; for the single-vector kernels that is
      // rare[0] alone.
      for (int b = 0; b < vectors; ++b) {
        if ((rare[b] >> N) != 0) ++o.stray_bits;
        for (int l = 0; l < N; ++l) {
          const int i = b * N + l;
          if ((rare[b] >> l) & 1u) {
            ++o.rare;
            continue;
          }
          ++o.compared;
          const uint64_t want = bits_of(scalar(fn, x[i], y[i]));
          // The count rises only when the bits differ and goes on past 8, while `first` keeps no
          // more than the first eight.
          if (bits_of(out[i]) != want && ++o.mismatches <= 8)
            o.first.push_back({bits_of(x[i]), bits_of(y[i]), bits_of(out[i]), want});
        }
      }
    }
  return o;
}

double VESK_LANES_NAME(through_lanes)(Fn fn, double x, double y) {
  // Earlier inputs fill the other lanes; the input's lane turns with each call.
  static thread_local double xs[N] = {}, ys[N] = {};
  static thread_local unsigned calls = 0;
  // With N = 4 the fifth call returns to lane 0 and replaces the first call's input.
  const int lane = static_cast<int>(calls++ % N);
  xs[lane] = x;
  ys[lane] = y;
  double out[N];
  const unsigned rare = kernel(fn, xs, ys, out);
  // Only this lane's bit decides; rare neighbours are ignored.
  return ((rare >> lane) & 1u) ? scalar(fn, x, y) : out[lane];
}

}  // namespace vesk_lanes_test
