// The trigonometric lane kernels with two lanes (baseline flags).
#define TRIG_LANES_N 2
#include "trig_lanes_level.h"

const vesk_lanes_test::TrigLevel vesk_lanes_test::kTrigTwoLanes = {
    "2 lanes", 2, one<vesk::lanes::sin<D>, vesk::lanes::sin_huge<D>>, one<vesk::lanes::cos<D>, vesk::lanes::cos_huge<D>>, sincos, one<vesk::lanes::atan<D>>};
