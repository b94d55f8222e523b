// The four-lane loops of trig_lanes_bench (compiled with -mavx2 -mno-fma): the
// vesk kernels and SLEEF's AVX2 functions.
#include <immintrin.h>
#include <sleef.h>

// Four-lane table for the trig benchmark: the shared vesk loops are instantiated at this width and
// set beside loops over SLEEF's AVX2 functions. LANES_N must be defined before lanes_loops.h,
// which takes its vector type and step from it.
#define LANES_N 4
#include "lanes_loops.h"

namespace {

// No scalar tail here: n = 6 would touch elements 0 to 7, hence the multiple of 4. The returned 0
// says that no element went to a scalar path.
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

// Initialised by position, so the order must follow Level's members.
const lanes_bench::Level lanes_bench::kFourLanes = {
    unary<vesk::lanes::sin<D>, vesk_scalar_Sin>, unary<vesk::lanes::cos<D>, vesk_scalar_Cos>, sincos,
    unary<vesk::lanes::atan<D>, vesk_scalar_Atan>, sleef_sin, sleef_cos, sleef_sincos, sleef_atan};
