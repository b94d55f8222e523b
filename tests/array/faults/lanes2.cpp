// SSE4.1 in the two-lane object, for the array ABI guard's own test: a
// rounding instruction beyond SSE2.
#include <immintrin.h>

__attribute__((target("sse4.1"))) double vesk_faults_round_down(double x) {
  return _mm_cvtsd_f64(_mm_round_pd(_mm_set_sd(x), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}
