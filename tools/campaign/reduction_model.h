// A model of the reduction by pi/2 of its own: x - N pi/2 in MPFR from
// MPFR's pi, N the integer nearest x 2/pi, and the two-part remainders
// (y0, y1) that the library's reduction may return for x within its
// accuracy.  The campaign needs it only where the library's cosine kernel
// deliberately leaves the reference (a remainder with high word 0x3FE90000),
// to say what the library must return there.  Without it StrictMath would be
// the reference there too: it flags the library's rule and passes a kernel
// that applies fdlibm's high-word rule to reduced arguments (mutant
// cosine-window-reduced-high-word, caught by nothing else in the campaign).
#pragma once

#include <cstdint>

namespace vesk_campaign {

// Computes 2/pi and pi/2 with MPFR and checks the model on documented
// reductions; returns false (and prints the case) if any of them comes out
// wrong.  Call once, before the threads.
bool init_reduction_model();

// The remainder r = x - N pi/2 of a finite x: y0 = r rounded to nearest,
// y1 = r - y0 rounded to nearest (r = x exactly when N = 0); returns N mod 8
// (0 .. 7, N of x's sign).
int32_t model_reduce(double x, double* y0, double* y1);

// The library's remainder for x is y0 + y1 with |y0 + y1 - r| <= bound, and
// its head y0 lies within the heads listed: a head, and the tails y1 from
// tail_lo to tail_hi that keep y0 + y1 within bound of r.
struct Head {
  double y0, tail_lo, tail_hi;
};
struct Remainders {
  int32_t n;  // N mod 8
  int count;  // heads in head[0 .. count - 1], increasing
  Head head[4];
};

// Below 1647100 the head is the nearest double to the library's y0 + y1;
// from 1647100 on, the head is a rounded sum of rounded terms and may lie up
// to one unit in the last place further from it.
Remainders model_remainders(double x);

// The bound on |y0 + y1 - r| that model_remainders applies, for a remainder
// of at least 1/2 in magnitude.
double reduction_bound(double x);

}  // namespace vesk_campaign
