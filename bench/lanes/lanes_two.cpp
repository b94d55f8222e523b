// The two-lane loops of trig_lanes_bench (baseline flags).
#define LANES_N 2
#include "lanes_loops.h"

const lanes_bench::Level lanes_bench::kTwoLanes = {
    unary<vesk::lanes::sin<D>, vesk_scalar_Sin>, unary<vesk::lanes::cos<D>, vesk_scalar_Cos>, sincos,
    unary<vesk::lanes::atan<D>, vesk_scalar_Atan>, nullptr, nullptr, nullptr, nullptr};
