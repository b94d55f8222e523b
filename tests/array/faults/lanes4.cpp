// A shared library that breaks every rule the array ABI guard checks, for the
// guard's own test: eleven of the twelve exports missing, an extra export, a
// call into libvesk.so's scalar exports, a C++ runtime dependency, writable
// data, a fused multiply-add, an AVX-512 instruction, and a weak symbol that
// the other object defines too (and, from its CMake target, no RELRO or
// BIND_NOW and an executable stack).
#include <immintrin.h>

#include <cstddef>
#include <string>

#include "shared.h"

extern "C" double vesk_scalar_Exp(double);

int vesk_faults_counter = 0;  // writable data

extern "C" __attribute__((visibility("default"))) void vesk_array_Exp(const double* x, double* r, size_t n) {
  for (size_t i = 0; i < n; ++i) r[i] = vesk_scalar_Exp(vesk_faults_twice(x[i]));
}

extern "C" __attribute__((visibility("default"), target("fma"))) double vesk_array_Extra(double a, double b,
                                                                                        double c) {
  ++vesk_faults_counter;
  static std::string name = "libstdc++";  // needs the C++ runtime
  return __builtin_fma(a, b, c) + static_cast<double>(name.size());
}

// AVX-512 in the four-lane object: an EVEX encoding.
__attribute__((target("avx512f"))) void vesk_faults_wide(double* p) {
  const __m512d v = _mm512_loadu_pd(p);
  _mm512_storeu_pd(p, _mm512_add_pd(v, v));
}
