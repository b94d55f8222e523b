// The two-lane level: SSE2 (the x86-64 baseline), or the portable vectors of
// the compiler on other architectures.
#include "array/level.h"

namespace vesk::array {

const Level kLanes2 = lane_level<lanes::Lanes<2>::D>("sse2");

}  // namespace vesk::array
