// Mod: x - n * y for the integer n that puts the result between zero and y,
// the exact remainder followed by the snapping step (mod/mod_core.h).
#include "mod/mod_core.h"
#include "vesk.h"

extern "C" double vesk_scalar_Mod(double x, double y) { return vesk::mod_given_quotient<true>(x, y, x / y); }
