// The four-lane level: compiled with AVX2 and without FMA (see
// CMakeLists.txt), run only where CPUID reports AVX2.
#include "array/lane_level.h"

#if !defined(__AVX2__) || defined(__FMA__) || defined(__AVX512F__)
#error "lanes4.cpp is compiled with -march=x86-64 -mavx2 -mno-fma -mno-avx512f"
#endif

namespace vesk::array {

const Level kLanes4 = lane_level<lanes::Lanes<4>::D>("avx2");

}  // namespace vesk::array
