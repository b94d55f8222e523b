// Internal interface of the trigonometric subsystem: the reductions by pi/2
// and the tables they read.  The polynomial kernels are in trig/kernels.h.
#pragma once

#include <cstdint>

namespace vesk {

// Reduces x by pi/2: returns n and writes y[0] + y[1] ~= x - N pi/2 with
// |y[0] + y[1]| <= about pi/4, where N = n for |x| < 1647100 and N = n (mod 8)
// above.  n is +-1 below 3pi/4, |x| 2/pi rounded to nearest (sign of x) below
// 1647100, and -7 .. 7 (sign of x) above.  For an infinity or a NaN both
// halves are the default NaN and n is 0.  Both y[0] and y[1] are always
// written.
int32_t scalar_ReduceHalfPi(double x, double* y);

// Reduces the huge argument X = sum x[i] 2^(e0 - 24 i), i < nx, by pi/2: writes
// the two-double remainder of X - N pi/2 to y and returns N & 7, N the integer
// nearest X 2/pi.  Each x[i] is an integer in [0, 2^24), x[0] >= 2^23 and
// x[nx - 1] != 0; 1 <= nx <= 3 and -3 <= e0 <= 1000 (the range the caller above
// produces; the working arrays are sized for it).
int32_t scalar_ReduceHalfPiLarge(const double* x, double* y, int32_t e0, int32_t nx);

// Entry i holds bits 24i+1 .. 24i+24 after the binary point of 2/pi.
extern const int32_t kTwoOverPi[66];
// pi/2 cut into 24-bit pieces from its leading bit, each with its place value.
extern const double kPiOverTwoChunks[8];
// Entry m - 1 is the high word of the double nearest m pi/2, m = 1 .. 32.
extern const int32_t kHalfPiMultiplesHigh[32];

}  // namespace vesk
