// The lane kernels of exp, log and power against the scalar exports, at one
// lane count per translation unit: every lane the kernel does not report rare
// must hold the scalar export's bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk_lanes_test {

// pow_vectors: pow through pow_vectors, eight vectors at a time.
enum class Fn { exp, log, pow, pow_vectors };

struct Mismatch {
  uint64_t x, y, kernel, scalar;
};

struct Outcome {
  uint64_t compared = 0;    // lanes not reported rare, each checked
  uint64_t rare = 0;        // lanes reported rare
  uint64_t mismatches = 0;  // checked lanes whose bits differ from the scalar export
  uint64_t stray_bits = 0;  // calls whose mask has bits beyond the lane count
  std::vector<Mismatch> first;  // the first few mismatches
};

// Runs the kernel over the inputs N at a time, twice: the second pass shifted
// by one element, so each input meets other neighbours in another lane.  ys is
// null for exp and log.
Outcome check_n2(Fn fn, const uint64_t* xs, const uint64_t* ys, size_t n);
Outcome check_n4(Fn fn, const uint64_t* xs, const uint64_t* ys, size_t n);

// The value a caller of the kernel would deliver for one input: the lane's
// result, or the scalar export's where the kernel reports the lane rare.  The
// input goes into a lane that changes from call to call, beside earlier inputs.
double through_lanes_n2(Fn fn, double x, double y);
double through_lanes_n4(Fn fn, double x, double y);

// Whether this CPU runs the level's code.
bool level_available(int lanes);

}  // namespace vesk_lanes_test
