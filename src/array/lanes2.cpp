// The two-lane level: SSE2, the x86-64 baseline, or the Advanced SIMD
// vectors of baseline Armv8-A on aarch64, whatever flags a packager passes
// (see CMakeLists.txt).
#include "array/lane_level.h"

#if defined(__x86_64__) && (!defined(__SSE2__) || defined(__SSE3__) || defined(__AVX__))
#error "lanes2.cpp is compiled with -march=x86-64 -mno-sse3"
#endif
#if defined(__aarch64__) && defined(__ARM_FEATURE_SVE)
#error "lanes2.cpp is compiled with -march=armv8-a"
#endif

namespace vesk::array {

#if defined(__x86_64__)
const Level kLanes2 = lane_level<lanes::Lanes<2>::D>("sse2");
#else
const Level kLanes2 = lane_level<lanes::Lanes<2>::D>("asimd");
#endif

}  // namespace vesk::array
