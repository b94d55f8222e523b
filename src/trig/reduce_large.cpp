// The reduction of huge arguments by pi/2 (see reduce_large.h): the tables of
// 2/pi and pi/2 that both its forms read, the integer form, and the choice
// between it and the routine on the chunks (reduce_chunks.cpp).
#include "common/words.h"
#include "trig/reduce_large.h"
#include "trig/trig.h"

namespace vesk {

// 2/pi = sum kTwoOverPi[i] 2^(-24 (i + 1)), i = 0 .. 65, to within 2^-1584:
// enough for e0 up to 1000 (jv <= 41) with room for recomputation.
extern const int32_t kTwoOverPi[66] = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62, 0x95993C, 0x439041, 0xFE5163,
    0xABDEBB, 0xC561B7, 0x246E3A, 0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C, 0xFE1DEB, 0x1CB129,
    0xA73EE8, 0x8235F5, 0x2EBB44, 0x84E99C, 0x7026B4, 0x5F7E41, 0x3991D6, 0x398353, 0x39F49C,
    0x845F8B, 0xBDF928, 0x3B1FF8, 0x97FFDE, 0x05980F, 0xEF2F11, 0x8B5A0A, 0x6D1F6D, 0x367ECF,
    0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D, 0x7527BA, 0xC7EBE5, 0xF17B3D, 0x0739F7, 0x8A5292,
    0xEA6BFB, 0x5FB11F, 0x8D5D08, 0x560330, 0x46FC7B, 0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3,
    0x91615E, 0xE61B08, 0x659985, 0x5F14A0, 0x68408D, 0xFFD880, 0x4D7327, 0x310606, 0x1556CA,
    0x73A8C9, 0x60E27B, 0xC08C6B,
};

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
