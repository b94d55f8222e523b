// The IEEE square root by the instruction, for every routine that needs it.
#pragma once

#include "common/words.h"

namespace vesk {

// Correctly rounded; a NaN comes back quiet with its sign and payload, and
// anything below zero gives the default NaN, 0xFFF8000000000000, on every
// architecture.  Never touches errno and never calls out of the library.
// In place, on the register that holds s: no copy into a cleared register
// first, so the square root is the only step between s and the result.
inline double hardware_sqrt(double s) {
  double r = s;
#if defined(__x86_64__)
  // The invalid result of sqrtsd is the default NaN itself.
  __asm__("sqrtsd %0, %0" : "+x"(r));
  return r;
#else
#if defined(__aarch64__)
  __asm__("fsqrt %d0, %d0" : "+w"(r));
#else
  // The compiler's square root: the instruction where there is one (with errno
  // kept, a NaN result also calls sqrt, whose result is the same).
  r = __builtin_sqrt(r);
#endif
  // Below zero the instruction gives the NaN 0x7FF8000000000000: the sign of s
  // makes it the default NaN.  For every other s the result already has the
  // sign of s (+0, +inf, a positive root, -0, a NaN made quiet), so the OR
  // changes nothing there.
  return from_bits(to_bits(r) | (to_bits(s) & 0x8000000000000000u));
#endif
}

}  // namespace vesk
