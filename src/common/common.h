// Shared numeric services of the library: floor and scaling by a power of two.
#pragma once

#include <cstdint>

namespace vesk {

// The largest integer not above x.  Integers, infinities and zeros come back
// unchanged, and so do NaNs, bit for bit (a signalling NaN stays signalling).
inline double scalar_Floor(double x);

// x * 2^n, correctly rounded, for every n; works on the exponent field so that
// no intermediate overflows.  Overflow gives the infinity and underflow the zero
// with the sign of x; NaNs, infinities and zeros come back unchanged.
inline double scalar_ScaleByPow2(double x, int32_t n);

}  // namespace vesk

// The definitions, inline so that every user evaluates them in place.
#include "common/floor.h"
#include "common/scale.h"
