// An independent model of the library's reduction by pi/2, written from its
// description: n and the two-part remainder (y0, y1) for every finite x.
// The campaign needs it only where the library's cosine kernel deliberately
// leaves the reference (a remainder with high word 0x3FE90000), to say what
// the library must return there.  Without it StrictMath would be the reference
// there too: it flags the library's rule and passes a kernel that applies
// fdlibm's high-word rule to reduced arguments (mutant
// cosine-window-reduced-high-word, caught by nothing else in the campaign).
#pragma once

#include <cstdint>

namespace vesk_campaign {

// Builds the tables from MPFR and checks the model on the documented cases;
// returns false (and prints the case) if any of them comes out wrong.
bool init_reduction_model();

// n (with n & 3 the quadrant) and the remainder of a finite x.
int32_t model_reduce(double x, double* y0, double* y1);

}  // namespace vesk_campaign
