// A stand-in libvesk-array.so.1 for the test of vesk selftest: every export
// is the scalar export element by element, except that at the two-lane level
// ("sse2" on x86-64, "asimd" on aarch64: VESK_ARRAY_LEVEL, read at the first
// call) vesk_array_Sin flips the last bit of sin(1).
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vesk.h"

namespace {

#if defined(__x86_64__)
constexpr const char* kTwoLanes = "sse2";
#else
constexpr const char* kTwoLanes = "asimd";
#endif

bool at_two_lanes() {
  static const bool yes = [] {
    const char* level = std::getenv("VESK_ARRAY_LEVEL");
    return level != nullptr && std::strcmp(level, kTwoLanes) == 0;
  }();
  return yes;
}

template <double (*F)(double)>
void one(const double* x, double* r, size_t n) {
  for (size_t i = 0; i < n; ++i) r[i] = F(x[i]);
}

template <double (*F)(double, double)>
void two(const double* x, const double* y, double* r, size_t n) {
  for (size_t i = 0; i < n; ++i) r[i] = F(x[i], y[i]);
}

}  // namespace

#define VESK_STAND_IN extern "C" __attribute__((visibility("default")))

VESK_STAND_IN void vesk_array_Exp(const double* x, double* r, size_t n) { one<vesk_scalar_Exp>(x, r, n); }
VESK_STAND_IN void vesk_array_Log(const double* x, double* r, size_t n) { one<vesk_scalar_Log>(x, r, n); }
VESK_STAND_IN void vesk_array_Sqrt(const double* x, double* r, size_t n) { one<vesk_scalar_Sqrt>(x, r, n); }
VESK_STAND_IN void vesk_array_Cos(const double* x, double* r, size_t n) { one<vesk_scalar_Cos>(x, r, n); }
VESK_STAND_IN void vesk_array_Atan(const double* x, double* r, size_t n) { one<vesk_scalar_Atan>(x, r, n); }
VESK_STAND_IN void vesk_array_Abs(const double* x, double* r, size_t n) { one<vesk_scalar_Abs>(x, r, n); }
VESK_STAND_IN void vesk_array_Floor(const double* x, double* r, size_t n) { one<vesk_scalar_Floor>(x, r, n); }
VESK_STAND_IN void vesk_array_Power(const double* x, const double* y, double* r, size_t n) {
  two<vesk_scalar_Power>(x, y, r, n);
}
VESK_STAND_IN void vesk_array_Mod(const double* x, const double* y, double* r, size_t n) {
  two<vesk_scalar_Mod>(x, y, r, n);
}
VESK_STAND_IN void vesk_array_SinCos(const double* x, double* s, double* c, size_t n) {
  for (size_t i = 0; i < n; ++i) vesk_scalar_SinCos(x[i], &s[i], &c[i]);
}
VESK_STAND_IN void vesk_array_Sin(const double* x, double* r, size_t n) {
  one<vesk_scalar_Sin>(x, r, n);
  if (!at_two_lanes()) return;
  for (size_t i = 0; i < n; ++i)
    if (std::bit_cast<uint64_t>(x[i]) == 0x3FF0000000000000) r[i] = std::bit_cast<double>(std::bit_cast<uint64_t>(r[i]) ^ 1);
}
// The level asked for (VESK_ARRAY_LEVEL), as the real library names the one it runs.
VESK_STAND_IN const char* vesk_array_Level() {
  const char* level = std::getenv("VESK_ARRAY_LEVEL");
  return level != nullptr ? level : "scalar";
}
