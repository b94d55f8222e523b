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

extern "C" double vesk_scalar_Sqrt(double x) {
  const double s = x + 0.0;  // -0.0 becomes +0.0; a signalling NaN becomes quiet
  const double r = vesk::hardware_sqrt(s);
  // Only for the platform's own domain-error reporting; its result is unused.
  if (s < 0.0) vesk_platform_sqrt(s);
  return r;
}
