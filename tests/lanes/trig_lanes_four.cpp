// The trigonometric lane kernels with four lanes (compiled with -mavx2 -mno-fma).
#define TRIG_LANES_N 4
#include "trig_lanes_level.h"

#if !defined(__AVX2__) || defined(__FMA__)
#error "the four-lane level is compiled with AVX2 and without FMA"
#endif

const vesk_lanes_test::TrigLevel vesk_lanes_test::kTrigFourLanes = {
    "4 lanes", 4, one<vesk::lanes::sin<D>, vesk::lanes::sin_huge<D>>, one<vesk::lanes::cos<D>, vesk::lanes::cos_huge<D>>, sincos, one<vesk::lanes::atan<D>>};
