// The four-lane loops of trig_lanes_bench (compiled with -mavx2 -mno-fma): the
// vesk kernels, their rare lanes through the scalar exports as the array
// library does, and SLEEF's AVX2 functions.
#include <immintrin.h>
#include <sleef.h>

#include <cstddef>
#include <cstring>

#include "array/lanes/atan.h"
#include "array/lanes/sincos.h"
#include "lanes_bench.h"
#include "vesk.h"

namespace {

using D = vesk::lanes::Lanes<4>::D;

template <unsigned (*F)(D, D*), double (*S)(double)>
size_t unary(const double* x, double* out, size_t n) {
  size_t rare = 0;
  for (size_t i = 0; i < n; i += 4) {
    D r;
    unsigned m = F(vesk::lanes::load<D>(x + i), &r);
    vesk::lanes::store(out + i, r);
    if (m != 0) [[unlikely]] {
      for (int j = 0; j < 4; ++j)
        if (m & (1u << j)) out[i + j] = S(x[i + j]), ++rare;
    }
  }
  return rare;
}

size_t sincos(const double* x, double* s, double* c, size_t n) {
  size_t rare = 0;
  for (size_t i = 0; i < n; i += 4) {
    D vs, vc;
    unsigned m = vesk::lanes::sincos(vesk::lanes::load<D>(x + i), &vs, &vc);
    vesk::lanes::store(s + i, vs);
    vesk::lanes::store(c + i, vc);
    if (m != 0) [[unlikely]] {
      for (int j = 0; j < 4; ++j)
        if (m & (1u << j)) vesk_scalar_SinCos(x[i + j], s + i + j, c + i + j), ++rare;
    }
  }
  return rare;
}

#define VESK_SLEEF_LOOP(name, fn)                                                 \
  size_t name(const double* x, double* out, size_t n) {                          \
    for (size_t i = 0; i < n; i += 4) _mm256_storeu_pd(out + i, fn(_mm256_loadu_pd(x + i))); \
    return 0;                                                                    \
  }
VESK_SLEEF_LOOP(sleef_sin, Sleef_sind4_u10avx2)
VESK_SLEEF_LOOP(sleef_cos, Sleef_cosd4_u10avx2)
VESK_SLEEF_LOOP(sleef_atan, Sleef_atand4_u10avx2)

size_t sleef_sincos(const double* x, double* s, double* c, size_t n) {
  for (size_t i = 0; i < n; i += 4) {
    const Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(x + i));
    _mm256_storeu_pd(s + i, r.x);
    _mm256_storeu_pd(c + i, r.y);
  }
  return 0;
}

}  // namespace

const lanes_bench::FourLanes lanes_bench::kFourLanes = {
    unary<vesk::lanes::sin<D>, vesk_scalar_Sin>, unary<vesk::lanes::cos<D>, vesk_scalar_Cos>, sincos,
    unary<vesk::lanes::atan<D>, vesk_scalar_Atan>, sleef_sin, sleef_cos, sleef_sincos, sleef_atan};
