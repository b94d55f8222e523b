// The exact remainder of |x| by |y| with the sign of x, turned into the
// divisor's sign by adding y when the signs differ: mod's steps
// (mod/mod_core.h) without the snapping step.  Zero divisor: y when x is a
// zero, else x bit for bit.  An infinite or NaN x, or a NaN y: the default
// NaN.  Every exact zero carries the sign of y.
#pragma once

#include "mod/mod_core.h"

namespace vesk_test {

inline double exact_remainder(double x, double y) { return vesk::mod_given_quotient<false>(x, y, x / y); }

}  // namespace vesk_test
