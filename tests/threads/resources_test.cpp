// The math exports allocate nothing and call nothing outside the library but
// the platform sqrt, and that only on the negative path of Sqrt.
//
// This executable defines the allocation functions, sqrt, the host API and
// the memory routines a compiler may call, and exports them, so that
// libvesk.so binds to them; while armed they count.  Each math export then
// runs over the vector set; the ABI guard separately checks that the library
// imports nothing else.
#include <malloc.h>

#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vector_set.h"
#include "vesk_exports.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {
std::atomic<bool> g_armed{false};
std::atomic<long> g_alloc{0}, g_sqrt{0}, g_sqrt_nonnegative{0}, g_host{0}, g_mem{0};
void count(std::atomic<long>& c) {
  if (g_armed) ++c;
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) void* malloc(size_t n) { count(g_alloc); return __libc_malloc(n); }
__attribute__((visibility("default"))) void* calloc(size_t a, size_t b) { count(g_alloc); return __libc_calloc(a, b); }
__attribute__((visibility("default"))) void* realloc(void* p, size_t n) { count(g_alloc); return __libc_realloc(p, n); }
__attribute__((visibility("default"))) void free(void* p) { count(g_alloc); __libc_free(p); }
__attribute__((visibility("default"))) void* memalign(size_t a, size_t n) { count(g_alloc); return __libc_memalign(a, n); }
__attribute__((visibility("default"))) void* aligned_alloc(size_t a, size_t n) { count(g_alloc); return __libc_memalign(a, n); }
__attribute__((visibility("default"))) int posix_memalign(void** p, size_t a, size_t n) {
  count(g_alloc);
  *p = __libc_memalign(a, n);
  return *p != nullptr ? 0 : 12;
}
__attribute__((visibility("default"))) void* valloc(size_t n) { count(g_alloc); return __libc_memalign(4096, n); }
__attribute__((visibility("default"))) void* pvalloc(size_t n) { count(g_alloc); return __libc_memalign(4096, (n + 4095) & ~size_t{4095}); }

__attribute__((visibility("default"))) double sqrt(double x) {
  count(g_sqrt);
  if (!(x < 0.0)) count(g_sqrt_nonnegative);
  return __builtin_nan("");
}
__attribute__((visibility("default"))) void* kuCreateString_800(const char*) { count(g_host); return nullptr; }
__attribute__((visibility("default"))) int vokCallCorvane_800(int, void**, int, void**, const char*) {
  count(g_host);
  return 0;
}

// Memory routines, written out so they never call into libc.
__attribute__((visibility("default"))) void* memcpy(void* d, const void* s, size_t n) {
  count(g_mem);
  auto* dp = static_cast<volatile unsigned char*>(d);
  const auto* sp = static_cast<const unsigned char*>(s);
  for (size_t i = 0; i < n; ++i) dp[i] = sp[i];
  return d;
}
__attribute__((visibility("default"))) void* memmove(void* d, const void* s, size_t n) {
  count(g_mem);
  auto* dp = static_cast<volatile unsigned char*>(d);
  const auto* sp = static_cast<const unsigned char*>(s);
  if (dp < sp)
    for (size_t i = 0; i < n; ++i) dp[i] = sp[i];
  else
    for (size_t i = n; i > 0; --i) dp[i - 1] = sp[i - 1];
  return d;
}
__attribute__((visibility("default"))) void* memset(void* d, int c, size_t n) {
  count(g_mem);
  auto* dp = static_cast<volatile unsigned char*>(d);
  for (size_t i = 0; i < n; ++i) dp[i] = static_cast<unsigned char>(c);
  return d;
}
}

int main(int argc, char** argv) {
  const vesk_verify::Exports e = vesk_verify::load_from_args_or_exit(argc, argv);
  int failures = 0;

  // The counters see what they must: an allocation made here, and the
  // library's own call of sqrt for a negative argument.
  g_armed = true;
  void* (*volatile m)(size_t) = malloc;
  free(m(16));
  const long seen = g_alloc;
  double neg = -1.0;
  e.Sqrt(neg);
  const long seen_sqrt = g_sqrt;
  g_armed = false;
  g_alloc = 0;
  g_sqrt = 0;
  if (seen != 2 || seen_sqrt != 1) {
    std::printf("FAIL: interposition does not work (allocations seen %ld of 2, sqrt calls %ld of 1)\n", seen,
                seen_sqrt);
    return 1;
  }

  const auto v = vesk_verify::make_vector_set(20000, 11);
  std::vector<uint64_t> out(vesk_verify::result_count(v));
  size_t negative_sqrt_args = 0;
  for (uint64_t x : v.one) negative_sqrt_args += std::bit_cast<double>(x) < 0.0;

  g_armed = true;
  vesk_verify::evaluate_all(e, v, out.data());
  g_armed = false;

  std::printf("%zu results: %ld allocation calls, %ld memory-routine calls, %ld host calls, "
              "%ld sqrt calls (%zu negative Sqrt arguments), %ld sqrt calls with an argument not below zero\n",
              out.size(), g_alloc.load(), g_mem.load(), g_host.load(), g_sqrt.load(), negative_sqrt_args,
              g_sqrt_nonnegative.load());
  if (g_alloc != 0) ++failures, std::printf("FAIL: the math exports allocate\n");
  if (g_mem != 0) ++failures, std::printf("FAIL: the math exports call memory routines outside the library\n");
  if (g_host != 0) ++failures, std::printf("FAIL: a math export calls the host API\n");
  if (g_sqrt != static_cast<long>(negative_sqrt_args) || g_sqrt_nonnegative != 0)
    ++failures, std::printf("FAIL: sqrt is called other than once per negative Sqrt argument\n");
  std::printf("%s\n", failures == 0 ? "PASS" : "FAIL");
  return failures == 0 ? 0 : 1;
}
