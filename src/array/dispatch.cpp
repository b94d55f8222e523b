// The exports, and the level they run: chosen once, at the first call, from
// the processor's CPUID and the environment variable VESK_ARRAY_LEVEL.
//
// The choice is kept in one pointer.  Threads that make their first calls at
// the same time may each compute it; they compute the same level, so the
// stores agree and the pointer only ever goes from null to that level.
#include <cstddef>
#include <cstdlib>

#include "array/environment.h"
#include "array/levels.h"
#include "vesk_array.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace vesk::array {

namespace {

#if defined(__x86_64__)
// AVX2 needs the instruction set (CPUID leaf 7, EBX bit 5), AVX (leaf 1, ECX
// bit 28), and an operating system that saves the YMM registers: OSXSAVE (ECX
// bit 27) and XCR0 bits 1 and 2 set.
bool has_avx2() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  if ((c & (1u << 27)) == 0 || (c & (1u << 28)) == 0) return false;
  unsigned lo, hi;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  if ((lo & 6u) != 6u) return false;
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid_count(7, 0, a, b, c, d);
  return (b & (1u << 5)) != 0;
}
#endif

const Level* best_level() {
#if defined(__x86_64__)
  if (has_avx2()) return &kLanes4;
#endif
  return &kLanes2;
}

const Level* chosen = nullptr;

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether request[0, n) is the lower-case ASCII word, in any case.
bool same_word(const char* request, size_t n, const char* word) {
  size_t i = 0;
  for (; i < n && word[i] != '\0'; ++i) {
    const char c = request[i] >= 'A' && request[i] <= 'Z' ? static_cast<char>(request[i] - 'A' + 'a') : request[i];
    if (c != word[i]) return false;
  }
  return i == n && word[i] == '\0';
}

}  // namespace

const Level& level_for(const char* request) {
  const Level* best = best_level();
  if (request == nullptr) return *best;
  while (is_space(*request)) ++request;
  size_t n = 0;  // up to the last character that is not white space
  for (size_t i = 0; request[i] != '\0'; ++i)
    if (!is_space(request[i])) n = i + 1;
  if (same_word(request, n, kScalarLoop.name)) return kScalarLoop;
  if (same_word(request, n, kLanes2.name)) return kLanes2;
  return *best;  // "avx2", or a request this library does not know
}

const Level& current_level() {
  const Level* level = __atomic_load_n(&chosen, __ATOMIC_ACQUIRE);
  if (level == nullptr) [[unlikely]] {
    level = &level_for(std::getenv("VESK_ARRAY_LEVEL"));
    __atomic_store_n(&chosen, level, __ATOMIC_RELEASE);
  }
  return *level;
}

}  // namespace vesk::array

using vesk::array::current_level;
using vesk::array::environment::call;

// Every export runs its level in the default floating-point environment
// (environment.h), whatever the caller's.
extern "C" {
#define VESK_ARRAY_EXPORT(A, Name, member, Form) \
  void vesk_array_##Name VESK_ARRAY_PARAMETERS_##Form { call(current_level().member, VESK_ARRAY_ARGUMENTS_##Form); }
VESK_ARRAY_FUNCTIONS(VESK_ARRAY_EXPORT, )
#undef VESK_ARRAY_EXPORT
const char* vesk_array_Level(void) { return current_level().name; }
}
