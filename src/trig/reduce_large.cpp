// The reduction of huge arguments by pi/2 (see reduce_large.h): the tables of
// 2/pi and pi/2 that both its forms read, the integer form, and the choice
// between it and the routine on the chunks (reduce_chunks.cpp).
#include "common/words.h"
#include "trig/two_over_pi.h"
#include "trig/reduce_large.h"
#include "trig/trig.h"

namespace vesk {

// 2/pi = sum kTwoOverPi[i] 2^(-24 (i + 1)), i = 0 .. 65, to within 2^-1584:
// enough for e0 up to 1000 (jv <= 41) with room for recomputation.
extern const int32_t kTwoOverPi[66] = {VESK_TWO_OVER_PI_CHUNKS};

// pi/2 in 24-bit chunks from its leading bit, with their place values
// (2^0 .. 2^-23, 2^-24 .. 2^-47, ...): entries 0 .. jp, the ones the final
// product reads.
extern const double kPiOverTwoChunks[jp + 1] = {
    from_bits(0x3FF921FB40000000),  // 1.5707962512969971
    from_bits(0x3E74442D00000000),  // 7.5497894158615964e-08
    from_bits(0x3CF8469880000000),  // 5.3903025299577648e-15
    from_bits(0x3B78CC5160000000),  // 3.2820034158079129e-22
    from_bits(0x39F01B8380000000),  // 1.2706557530806761e-29
};

// 1647100 <= ax < inf: reduce_huge (reduce_large.h) out of line.
HalfPiReduction reduce_finite_from_1647100(double ax) { return reduce_huge(ax); }

}  // namespace vesk
