// The forms of the array functions: one table of entry points per
// instruction-set level, and the choice among them.  A lane level's table is
// built by lane_level.h; the scalar loop's by scalar_loop.cpp.
#pragma once

#include <cstddef>

#include "array/functions.h"

namespace vesk::array {

// The forms of functions.h.
using Unary = void (*)(const double* x, double* r, size_t n);
using Binary = void (*)(const double* x, const double* y, double* r, size_t n);
using Pair = void (*)(const double* x, double* s, double* c, size_t n);

// The functions of one level, one entry each, in the order of functions.h.
struct Level {
  const char* name;
#define VESK_ARRAY_ENTRY(A, Name, member, Form) Form member;
  VESK_ARRAY_FUNCTIONS(VESK_ARRAY_ENTRY, )
#undef VESK_ARRAY_ENTRY
};

// One element at a time through the scalar code: "scalar".
extern const Level kScalarLoop;
// Two lanes: SSE2 on x86-64 ("sse2"), Advanced SIMD on aarch64 ("asimd").
extern const Level kLanes2;
#if defined(__x86_64__)
// Four lanes, AVX2 without FMA: "avx2".
extern const Level kLanes4;
#endif

// The level a VESK_ARRAY_LEVEL value asks for: the name of a level ("scalar",
// "sse2" or "avx2" on x86-64, "scalar" or "asimd" on aarch64) in any case of
// the ASCII letters, with any white space before and after, or, for a null
// pointer, any other text or a level the processor lacks, the best level it
// has (for "avx2" without AVX2: the two-lane form).
const Level& level_for(const char* request);

// The level of this process: level_for(getenv("VESK_ARRAY_LEVEL")), found at
// the first call and kept.
const Level& current_level();

}  // namespace vesk::array
