// The modulus with the divisor's sign, in its two phases.
#pragma once

namespace vesk {

// Phase A: the exact remainder of |x| by |y| with the sign of x, turned into the
// divisor's sign by adding y when the signs differ.  Zero divisor: y when x is
// a zero, else x bit for bit.  An infinite or NaN x, or a NaN y: the default
// NaN.  Every exact zero carries the sign of y.
double scalar_ModRemainder(double x, double y);

// Phase B: o, the result of phase A, or a zero with the sign of y when y is a
// finite non-integer and x / y lies within a relative 2^-52 of an integer.
double scalar_ModSnap(double x, double y, double o);

}  // namespace vesk
