// SLEEF's and libmvec's AVX2 functions over whole arrays (n a multiple of 4).
#include <immintrin.h>
#include <sleef.h>

#include "loops.h"

// Runs SLEEF's and libmvec's AVX2 functions over arrays through two templates that load, call and
// store 4 doubles at a time. The libmvec entry points are declared by hand with C linkage, as
// their names follow the vector ABI, with one v for each vector argument.
extern "C" __m256d _ZGVdN4v_exp(__m256d);
extern "C" __m256d _ZGVdN4v_log(__m256d);
extern "C" __m256d _ZGVdN4vv_pow(__m256d, __m256d);

namespace lanes_bench {

// Elements past the last whole vector are left unwritten: n = 10 fills r[0] to r[7]. The unaligned
// load and store accept any double array.
template <class F> void unary(const double* x, double* r, std::size_t n, F f) {
  for (std::size_t i = 0; i + 4 <= n; i += 4) _mm256_storeu_pd(r + i, f(_mm256_loadu_pd(x + i)));
}
// Takes x and y in step, under the same rule for the remainder.
template <class F> void binary(const double* x, const double* y, double* r, std::size_t n, F f) {
  for (std::size_t i = 0; i + 4 <= n; i += 4)
    _mm256_storeu_pd(r + i, f(_mm256_loadu_pd(x + i), _mm256_loadu_pd(y + i)));
}

void sleef_exp(const double* x, double* r, std::size_t n) { unary(x, r, n, Sleef_expd4_u10avx2); }
void sleef_log(const double* x, double* r, std::size_t n) { unary(x, r, n, Sleef_logd4_u10avx2); }
void sleef_pow(const double* x, const double* y, double* r, std::size_t n) { binary(x, y, r, n, Sleef_powd4_u10avx2); }
void mvec_exp(const double* x, double* r, std::size_t n) { unary(x, r, n, _ZGVdN4v_exp); }
void mvec_log(const double* x, double* r, std::size_t n) { unary(x, r, n, _ZGVdN4v_log); }
void mvec_pow(const double* x, const double* y, double* r, std::size_t n) { binary(x, y, r, n, _ZGVdN4vv_pow); }

}  // namespace lanes_bench
