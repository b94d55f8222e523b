// The four-lane peers: compiled with -mavx2 (the peers' own code, with its
// fused multiply-adds, is in their libraries).
#include <immintrin.h>
#include <sleef.h>

#include "peers.h"

extern "C" {
// The names follow the x86 vector function ABI: d for AVX2, N for unmasked, 4 lanes, then one v
// per vector argument, hence vv for pow. C linkage keeps them unmangled so that the linker finds
// them.
__m256d _ZGVdN4v_exp(__m256d);
__m256d _ZGVdN4v_log(__m256d);
__m256d _ZGVdN4v_sin(__m256d);
__m256d _ZGVdN4v_cos(__m256d);
__m256d _ZGVdN4v_atan(__m256d);
__m256d _ZGVdN4vv_pow(__m256d, __m256d);
// Returns nothing: the last two arguments each hold four 64-bit addresses to which the results are
// written.
void _ZGVdN4vvv_sincos(__m256d, __m256i, __m256i);
}

namespace array_bench {

namespace {

// One loop per function (a macro: __m256d carries attributes that a
// function pointer as template argument would drop).
#define LOOP1(name, F)                                                                    \
  void name(const double* x, double* r, size_t n) {                                      \
    for (size_t i = 0; i < n; i += 4) _mm256_storeu_pd(r + i, F(_mm256_loadu_pd(x + i))); \
  }
#define LOOP2(name, F)                                                                               \
  void name(const double* x, const double* y, double* r, size_t n) {                                \
    for (size_t i = 0; i < n; i += 4) _mm256_storeu_pd(r + i, F(_mm256_loadu_pd(x + i), _mm256_loadu_pd(y + i))); \
  }

__m256d plain_sqrt1(__m256d v) { return _mm256_sqrt_pd(v); }
__m256d plain_abs1(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
__m256d plain_floor1(__m256d v) { return _mm256_floor_pd(v); }

// Each line defines the loop named first around the function named second. Loads and stores are
// unaligned, so the arrays need no 32-byte alignment, but n must be a multiple of 4: n = 6 would
// touch eight elements.
LOOP1(mvec_exp, _ZGVdN4v_exp)
LOOP1(mvec_log, _ZGVdN4v_log)
LOOP1(mvec_sin, _ZGVdN4v_sin)
LOOP1(mvec_cos, _ZGVdN4v_cos)
LOOP1(mvec_atan, _ZGVdN4v_atan)
LOOP2(mvec_pow, _ZGVdN4vv_pow)
LOOP1(sleef_exp, Sleef_expd4_u10avx2)
LOOP1(sleef_log, Sleef_logd4_u10avx2)
LOOP1(sleef_sin, Sleef_sind4_u10avx2)
LOOP1(sleef_cos, Sleef_cosd4_u10avx2)
LOOP1(sleef_atan, Sleef_atand4_u10avx2)
LOOP1(sleef_sqrt, Sleef_sqrtd4_u05avx2)
LOOP1(sleef_abs, Sleef_fabsd4_avx2)
LOOP1(sleef_floor, Sleef_floord4_avx2)
LOOP2(sleef_pow, Sleef_powd4_u10avx2)
LOOP2(sleef_mod, Sleef_fmodd4_avx2)
LOOP1(plain_sqrt, plain_sqrt1)
LOOP1(plain_abs, plain_abs1)
LOOP1(plain_floor, plain_floor1)

// libmvec's sincos takes a vector of destination pointers for each result.
void mvec_sincos(const double* x, double* s, double* c, size_t n) {
  // Byte offsets of four consecutive doubles. The intrinsic takes the highest lane first, so lane
  // 0 gets 0 and lane 3 gets 24.
  const __m256i step = _mm256_set_epi64x(24, 16, 8, 0);
  for (size_t i = 0; i < n; i += 4) {
    // At i = 4 the lanes point 32, 40, 48 and 56 bytes past s.
    const __m256i ps = _mm256_add_epi64(_mm256_set1_epi64x(reinterpret_cast<long long>(s + i)), step);
    const __m256i pc = _mm256_add_epi64(_mm256_set1_epi64x(reinterpret_cast<long long>(c + i)), step);
    _ZGVdN4vvv_sincos(_mm256_loadu_pd(x + i), ps, pc);
  }
}
// SLEEF returns both vectors by value, the sine in x and the cosine in y.
void sleef_sincos(const double* x, double* s, double* c, size_t n) {
  for (size_t i = 0; i < n; i += 4) {
    const Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(x + i));
    _mm256_storeu_pd(s + i, r.x);
    _mm256_storeu_pd(c + i, r.y);
  }
}

}  // namespace

const AvxPeers& avx_peers() {
  // Filled by position, so the order must match the declaration of AvxPeers; two swapped entries
  // of the same type would still compile. Being static, the table outlives the call and the
  // returned reference stays valid.
  static const AvxPeers p = {
      mvec_exp,   mvec_log,   mvec_sin,   mvec_cos,   mvec_atan,   mvec_pow,    mvec_sincos,
      sleef_exp,  sleef_log,  sleef_sin,  sleef_cos,  sleef_atan,  sleef_sqrt,  sleef_abs,
      sleef_floor, sleef_pow, sleef_mod,  sleef_sincos, plain_sqrt, plain_abs,  plain_floor,
  };
  return p;
}

}  // namespace array_bench
