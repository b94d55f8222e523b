// One lane level of the benchmark's loops (VESK_LANES_N lanes).
#include "array/lanes/exp.h"
#include "array/lanes/log.h"
#include "array/lanes/pow.h"
#include "loops.h"
#include "vesk.h"

// Builds the exp, log and power array loops for one lane count, which also becomes the suffix of
// each exported name. Each loop stores a whole vector of kernel results, then overwrites the lanes
// flagged in the kernel's bit mask with the scalar export's answer. Elements that fill no whole
// step go to the scalar export too, but the returned count covers flagged lanes only.
#define LB_CAT2(a, b) a##b
// The extra level lets VESK_LANES_N expand before ## pastes it: with 4, LB_NAME(exp) gives exp_n4
// rather than a name ending in the macro's own name.
#define LB_CAT(a, b) LB_CAT2(a, b)
#define LB_NAME(name) LB_CAT(name, LB_CAT(_n, VESK_LANES_N))

namespace lanes_bench {

namespace {

constexpr std::size_t N = VESK_LANES_N;
using D = vesk::lanes::Lanes<N>::D;

template <class Kernel, class Scalar>
std::size_t unary(const double* x, double* r, std::size_t n, Kernel kernel, Scalar scalar) {
  std::size_t rare_lanes = 0, i = 0;
  for (; i + N <= n; i += N) {
    D out;
    const unsigned rare = kernel(vesk::lanes::load<D>(x + i), &out);
    vesk::lanes::store(r + i, out);
    // Bit l stands for element i + l: a mask of 0b0101 redoes lanes 0 and 2.
    if (rare != 0) [[unlikely]]
      for (std::size_t l = 0; l < N; ++l)
        if ((rare >> l) & 1u) {
          // Rereads x after the vector store, so r must not overlap x.
          r[i + l] = scalar(x[i + l]);
          ++rare_lanes;
        }
  }
  for (; i < n; ++i) r[i] = scalar(x[i]);
  return rare_lanes;
}

}  // namespace

std::size_t LB_NAME(exp)(const double* x, double* r, std::size_t n) {
  return unary(x, r, n, [](D v, D* o) { return vesk::lanes::exp(v, o); }, vesk_scalar_Exp);
}
std::size_t LB_NAME(log)(const double* x, double* r, std::size_t n) {
  return unary(x, r, n, [](D v, D* o) { return vesk::lanes::log(v, o); }, vesk_scalar_Log);
}
std::size_t LB_NAME(pow)(const double* x, const double* y, double* r, std::size_t n) {
  std::size_t rare_lanes = 0, i = 0;
  for (; i + N <= n; i += N) {
    D out;
    const unsigned rare = vesk::lanes::pow(vesk::lanes::load<D>(x + i), vesk::lanes::load<D>(y + i), &out);
    vesk::lanes::store(r + i, out);
    if (rare != 0) [[unlikely]]
      for (std::size_t l = 0; l < N; ++l)
        if ((rare >> l) & 1u) {
          r[i + l] = vesk_scalar_Power(x[i + l], y[i + l]);
          ++rare_lanes;
        }
  }
  for (; i < n; ++i) r[i] = vesk_scalar_Power(x[i], y[i]);
  return rare_lanes;
}

// The same pairs through pow_vectors, 8 vectors at a time.
std::size_t LB_NAME(pow_phased)(const double* x, const double* y, double* r, std::size_t n) {
  // One step takes 8 * N elements, 32 at four lanes. A shorter remainder goes straight to the
  // scalar export, so n = 40 leaves 8 scalar elements even though they would fill two vectors.
  constexpr std::size_t B = 8;
  std::size_t rare_lanes = 0, i = 0;
  for (; i + B * N <= n; i += B * N) {
    D xv[B], yv[B], out[B];
    unsigned rare[B];
    for (std::size_t b = 0; b < B; ++b) {
      xv[b] = vesk::lanes::load<D>(x + i + b * N);
      yv[b] = vesk::lanes::load<D>(y + i + b * N);
    }
    vesk::lanes::pow_vectors<D, B>(xv, yv, out, rare);
    for (std::size_t b = 0; b < B; ++b) {
      vesk::lanes::store(r + i + b * N, out[b]);
      if (rare[b] != 0) [[unlikely]]
        for (std::size_t l = 0; l < N; ++l)
          if ((rare[b] >> l) & 1u) {
            r[i + b * N + l] = vesk_scalar_Power(x[i + b * N + l], y[i + b * N + l]);
            ++rare_lanes;
          }
    }
  }
  for (; i < n; ++i) r[i] = vesk_scalar_Power(x[i], y[i]);
  return rare_lanes;
}

}  // namespace lanes_bench
