// The four-lane level: compiled with AVX2 and without FMA (see
// CMakeLists.txt), run only where CPUID reports AVX2.
#include "array/level.h"

#if !defined(__AVX2__) || defined(__FMA__)
#error "lanes4.cpp is compiled with -mavx2 -mno-fma"
#endif

namespace vesk::array {

const Level kLanes4 = lane_level<lanes::Lanes<4>::D>("avx2");

}  // namespace vesk::array
