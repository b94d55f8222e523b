// The IEEE square root by the instruction, for every routine that needs it.
#pragma once

#include <emmintrin.h>

namespace vesk {

// Correctly rounded; a NaN comes back quiet, anything below zero gives the
// default NaN.  Never touches errno and never calls out of the library.
inline double hardware_sqrt(double s) { return _mm_cvtsd_f64(_mm_sqrt_pd(_mm_set_sd(s))); }

}  // namespace vesk
