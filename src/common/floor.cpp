// The floor export; the rule itself is inline in common/floor.h.
#include "common/floor.h"
#include "vesk.h"

extern "C" double vesk_scalar_Floor(double x) { return vesk::scalar_Floor(x); }
