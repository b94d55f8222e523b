// The IEEE square root by the instruction, for every routine that needs it.
#pragma once

namespace vesk {

// Correctly rounded; a NaN comes back quiet, anything below zero gives the
// default NaN.  Never touches errno and never calls out of the library.
// In place, on the register that holds s: no copy into a cleared register
// first, so the square root is the only step between s and the result.
inline double hardware_sqrt(double s) {
  double r = s;
  __asm__("sqrtsd %0, %0" : "+x"(r));
  return r;
}

}  // namespace vesk
