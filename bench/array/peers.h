// The four-lane peers of the array functions, over whole arrays (n a
// multiple of 4): glibc's libmvec, SLEEF's AVX2 functions (both with fused
// multiply-adds), and plain AVX2 loops for sqrt, abs and floor.
#pragma once

#include <cstddef>

namespace array_bench {

using Loop1 = void (*)(const double* x, double* r, size_t n);
using Loop2 = void (*)(const double* x, const double* y, double* r, size_t n);
using LoopSC = void (*)(const double* x, double* s, double* c, size_t n);

struct AvxPeers {
  Loop1 mvec_exp, mvec_log, mvec_sin, mvec_cos, mvec_atan;
  Loop2 mvec_pow;
  LoopSC mvec_sincos;
  Loop1 sleef_exp, sleef_log, sleef_sin, sleef_cos, sleef_atan, sleef_sqrt, sleef_abs, sleef_floor;
  Loop2 sleef_pow, sleef_mod;
  LoopSC sleef_sincos;
  Loop1 plain_sqrt, plain_abs, plain_floor;
};

// The peers, compiled for AVX2 (run them only where CPUID reports it).
const AvxPeers& avx_peers();

}  // namespace array_bench
