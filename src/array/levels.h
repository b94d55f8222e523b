// The forms of the array functions: one table of entry points per
// instruction-set level, and the choice among them.
#pragma once

#include <cstddef>

namespace vesk::array {

using Unary = void (*)(const double* x, double* r, size_t n);
using Binary = void (*)(const double* x, const double* y, double* r, size_t n);
using Pair = void (*)(const double* x, double* s, double* c, size_t n);

// The eleven functions of one level, in the order of vesk_array.h.
struct Level {
  const char* name;
  Unary exp, log, sqrt, sin, cos, atan, abs, floor;
  Binary power, mod;
  Pair sincos;
};

// One element at a time through the scalar code.
extern const Level kScalarLoop;
// Two lanes: SSE2 on x86-64, the portable vectors elsewhere.
extern const Level kLanes2;
#if defined(__x86_64__)
// Four lanes, AVX2 without FMA.
extern const Level kLanes4;
#endif

// Whether this processor (and its operating system) can run the level.
bool level_supported(const Level& level);

// The level a VESK_ARRAY_LEVEL value asks for: "scalar", "sse2" or "avx2"
// in any case of the ASCII letters, with any white space before and after,
// or, for a null pointer, any other text or a level the processor lacks, the
// best level it has (for "avx2" without AVX2: the two-lane form).
const Level& level_for(const char* request);

// The level of this process: level_for(getenv("VESK_ARRAY_LEVEL")), found at
// the first call and kept.
const Level& current_level();

}  // namespace vesk::array
