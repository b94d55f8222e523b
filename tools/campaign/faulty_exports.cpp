// A stand-in for libvesk.so with a fault in every math export, for the campaign's
// own test: every function must come out with differing inputs.  Most
// functions are the platform's (rounded differently from the library), the
// rest are off in one special case each.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
double quiet_nan_of(double x) {
  uint64_t b;
  std::memcpy(&b, &x, 8);
  b |= 0x0008000000000000;
  std::memcpy(&x, &b, 8);
  return x;
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) double vesk_scalar_getPi(void) { return 3.1415926535897927; }
__attribute__((visibility("default"))) double vesk_scalar_Exp(double x) { return std::exp(x); }
__attribute__((visibility("default"))) double vesk_scalar_Log(double x) { return std::log(x); }
__attribute__((visibility("default"))) double vesk_scalar_Power(double x, double y) { return std::pow(x, y); }
// -0 stays -0
__attribute__((visibility("default"))) double vesk_scalar_Sqrt(double x) { return x == 0 ? x : std::sqrt(x); }
__attribute__((visibility("default"))) double vesk_scalar_Sin(double x) { return std::sin(x); }
__attribute__((visibility("default"))) double vesk_scalar_Cos(double x) { return std::cos(x); }
__attribute__((visibility("default"))) void vesk_scalar_SinCos(double x, double* s, double* c) {
  *s = std::sin(x);
  *c = std::cos(x);
}
__attribute__((visibility("default"))) double vesk_scalar_Atan(double x) { return std::atan(x); }
// a NaN made quiet
__attribute__((visibility("default"))) double vesk_scalar_Abs(double x) {
  return x != x ? quiet_nan_of(std::fabs(x)) : std::fabs(x);
}
__attribute__((visibility("default"))) double vesk_scalar_Floor(double x) {
  return x != x ? quiet_nan_of(x) : std::floor(x);
}
// no snapping of near-integer quotients
__attribute__((visibility("default"))) double vesk_scalar_Mod(double x, double y) {
  if (y == 0) return x == 0 ? y : x;
  const double r = std::fmod(x, y);
  if (r == 0) return std::copysign(0.0, y);
  return std::signbit(r) == std::signbit(y) ? r : r + y;
}
// the diagnostics bridge, which the campaign does not call: present so that
// the stand-in has every export
__attribute__((visibility("default"))) int32_t vokTalvoErrMsg(const char*, int32_t) { return 0; }
}
