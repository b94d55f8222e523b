// The three small exports: pi, absolute value and square root.
#include "common/hardware_sqrt.h"
#include "common/words.h"
#include "vesk.h"

// The platform's sqrt, under a name the compiler does not know as a builtin, so
// that the call is always made as written and never folded into an instruction.
extern "C" double vesk_platform_sqrt(double) __asm__("sqrt");

namespace {

constexpr double pi = vesk::from_bits(0x400921FB54442D18);

}  // namespace

extern "C" double vesk_scalar_getPi(void) { return pi; }

extern "C" double vesk_scalar_Abs(double x) { return vesk::clear_sign(x); }

// The square root of s = x + 0.0, without the addition on the value's path:
// s differs from x only for -0.0 (s is +0.0), which is settled first, and for a
// signalling NaN, which the square root itself makes quiet with the same bits.
// For every other x, s is x, so the tests and the call below take x itself.
extern "C" double vesk_scalar_Sqrt(double x) {
  if (x == 0.0) return 0.0;  // either zero: +0.0
  const double r = vesk::hardware_sqrt(x);
  // Only for the platform's own domain-error reporting; its result is unused.
  if (x < 0.0) vesk_platform_sqrt(x);
  return r;
}
