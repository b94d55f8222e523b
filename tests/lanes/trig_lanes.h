// The trigonometric lane kernels at one lane count, over whole arrays: for the
// kernel tests, each level compiled in its own translation unit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk_lanes_test {

// Each function runs the kernel on x[0 .. count) in blocks of `lanes`
// (count a multiple of it), writes every lane's result and sets rare[i] to 1
// where the kernel hands element i to the scalar path, 0 elsewhere.
struct TrigLevel {
  const char* name;
  int lanes;
  void (*sin)(const double* x, double* out, uint8_t* rare, size_t count);
  void (*cos)(const double* x, double* out, uint8_t* rare, size_t count);
  void (*sincos)(const double* x, double* s, double* c, uint8_t* rare, size_t count);
  void (*atan)(const double* x, double* out, uint8_t* rare, size_t count);
};

// Two lanes, the baseline instruction set.
extern const TrigLevel kTrigTwoLanes;
// Four lanes, AVX2 without FMA: only for a processor with AVX2.
extern const TrigLevel kTrigFourLanes;

}  // namespace vesk_lanes_test
