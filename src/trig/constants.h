// The constants of the trigonometric functions, in one place: the scalar code
// (trig.h, kernels.h, atan.cpp) and the array library's lane kernels
// (array/lanes/sincos.h, atan.h) read these definitions, so both compute with
// the same bits.
#pragma once

#include <cstdint>

#include "common/words.h"

namespace vesk {

// The smallest double whose high word exceeds that of pi/4 (0x3FE921FB): the
// sine and cosine reduce every argument from here on and run their kernels on
// x itself below.
inline constexpr double kReducedFrom = from_bits(0x3FE921FC00000000);  // 0.78539848327636719

// High words of the doubles nearest m pi/2, m = 1 .. 31.  A medium argument
// whose high word is one of these may lie close to n pi/2, so the cancellation
// test of the first stage is made for it (from n = 32 on it is made for every
// argument).
inline constexpr int32_t kHalfPiMultiplesHigh[31] = {
    0x3FF921FB, 0x400921FB, 0x4012D97C, 0x401921FB, 0x401F6A7A, 0x4022D97C, 0x4025FDBB, 0x402921FB,
    0x402C463A, 0x402F6A7A, 0x4031475C, 0x4032D97C, 0x40346B9C, 0x4035FDBB, 0x40378FDB, 0x403921FB,
    0x403AB41B, 0x403C463A, 0x403DD85A, 0x403F6A7A, 0x40407E4C, 0x4041475C, 0x4042106C, 0x4042D97C,
    0x4043A28C, 0x40446B9C, 0x404534AC, 0x4045FDBB, 0x4046C6CB, 0x40478FDB, 0x404858EB,
};

namespace reduce {

// pi/2 in three pieces of 33 significant bits, each with its rounded tail:
// n * pio2_k is exact for every n <= 2^20.
inline constexpr double pio2_1 = from_bits(0x3FF921FB54400000);   // 1.5707963267341256
inline constexpr double pio2_1t = from_bits(0x3DD0B4611A626331);  // 6.0771005065061922e-11
inline constexpr double pio2_2 = from_bits(0x3DD0B4611A600000);   // 6.077100506303966e-11
inline constexpr double pio2_2t = from_bits(0x3BA3198A2E037073);  // 2.0222662487959506e-21
inline constexpr double pio2_3 = from_bits(0x3BA3198A2E000000);   // 2.0222662487111665e-21
inline constexpr double pio2_3t = from_bits(0x397B839A252049C1);  // 8.4784276603688996e-32
inline constexpr double invpio2 = from_bits(0x3FE45F306DC9C883);  // 0.63661977236758138 (2/pi)
inline constexpr double half = from_bits(0x3FE0000000000000);     // 0.5

inline constexpr int32_t kPiOverTwoHigh = 0x3FF921FB;  // high word of pi/2
// The last high words of |x| in the range below 3pi/4 (2.3561935424804688) and
// in the range below 1647100 (just above 2^20 pi/2).
inline constexpr int32_t kBelowThreeQuarterPiLastHigh = 0x4002D97B;
inline constexpr int32_t kBelow1647100LastHigh = 0x413921FB;

// The medium reduction's later stages: a first stage that lost more than
// kSecondStageLoss bits to cancellation takes the second, and one that then
// lost more than kThirdStageLoss the third.  The loss is measured from
// n = kLossTestedFrom on, and below only where ax shares its high word with
// n pi/2 (kHalfPiMultiplesHigh).
inline constexpr int32_t kSecondStageLoss = 16;
inline constexpr int32_t kThirdStageLoss = 49;
inline constexpr int32_t kLossTestedFrom = 32;

}  // namespace reduce

namespace kernel {

inline constexpr double tiny = from_bits(0x3E40000000000000);  // 2^-27
inline constexpr double half = from_bits(0x3FE0000000000000);  // 0.5
inline constexpr double one = from_bits(0x3FF0000000000000);   // 1.0

inline constexpr double S1 = from_bits(0xBFC5555555555549);  // -0.16666666666666632
inline constexpr double S2 = from_bits(0x3F8111111110F8A6);  //  0.0083333333333224895
inline constexpr double S3 = from_bits(0xBF2A01A019C161D5);  // -0.00019841269829857949
inline constexpr double S4 = from_bits(0x3EC71DE357B1FE7D);  //  2.7557313707070068e-06
inline constexpr double S5 = from_bits(0xBE5AE5E68A2B9CEB);  // -2.5050760253406863e-08
inline constexpr double S6 = from_bits(0x3DE5D93A5ACFD57C);  //  1.5896909952115501e-10

inline constexpr double C1 = from_bits(0x3FA555555555554C);  //  0.041666666666666602
inline constexpr double C2 = from_bits(0xBF56C16C16C15177);  // -0.001388888888887411
inline constexpr double C3 = from_bits(0x3EFA01A019CB1590);  //  2.4801587289476729e-05
inline constexpr double C4 = from_bits(0xBE927E4F809C52AD);  // -2.7557314351390663e-07
inline constexpr double C5 = from_bits(0x3E21EE9EBDB4B1C4);  //  2.0875723212981748e-09
inline constexpr double C6 = from_bits(0xBDA8FAE9BE8838D4);  // -1.1359647557788195e-11

// The cosine kernel's three ranges of |x|, in order of magnitude: below
// cos_second_from, up to cos_third_above (included), and above it.
inline constexpr double cos_second_from = from_bits(0x3FD3333300000000);  // 0.29999995231628418
inline constexpr double cos_third_above = from_bits(0x3FE9000000000000);  // 0.78125
inline constexpr double qx_third = from_bits(0x3FD2000000000000);         // 0.28125
inline constexpr double quarter = from_bits(0x3FD0000000000000);          // 0.25

}  // namespace kernel

// pi/2 rounded to nearest.
inline constexpr double kHalfPi = from_bits(0x3FF921FB54442D18);  // 1.5707963267948966

// atan of 0.5, 1, 1.5 and infinity, as head + tail.
inline constexpr double kAtanHi[4] = {
    from_bits(0x3FDDAC670561BB4F),  // 0.46364760900080609
    from_bits(0x3FE921FB54442D18),  // 0.78539816339744828
    from_bits(0x3FEF730BD281F69B),  // 0.98279372324732905
    kHalfPi,
};
inline constexpr double kAtanLo[4] = {
    from_bits(0x3C7A2B7F222F65E2),  // 2.2698777452961687e-17
    from_bits(0x3C81A62633145C07),  // 3.061616997868383e-17
    from_bits(0x3C7007887AF0CBBD),  // 1.3903311031230998e-17
    from_bits(0x3C91A62633145C07),  // 6.123233995736766e-17
};

namespace atan_constants {

inline constexpr double A0 = from_bits(0x3FD555555555550D);   //  0.33333333333332932
inline constexpr double A1 = from_bits(0xBFC999999998EBC4);   // -0.19999999999876483
inline constexpr double A2 = from_bits(0x3FC24924920083FF);   //  0.14285714272503466
inline constexpr double A3 = from_bits(0xBFBC71C6FE231671);   // -0.11111110405462356
inline constexpr double A4 = from_bits(0x3FB745CDC54C206E);   //  0.090908871334365066
inline constexpr double A5 = from_bits(0xBFB3B0F2AF749A6D);   // -0.0769187620504483
inline constexpr double A6 = from_bits(0x3FB10D66A0D03D51);   //  0.066610731373875312
inline constexpr double A7 = from_bits(0xBFADDE2D52DEFD9A);   // -0.058335701337905735
inline constexpr double A8 = from_bits(0x3FA97B4B24760DEB);   //  0.049768779946159324
inline constexpr double A9 = from_bits(0xBFA2B4442C6A6C2F);   // -0.036531572744216916
inline constexpr double A10 = from_bits(0x3F90AD3AE322DA11);  //  0.016285820115365782

inline constexpr double one = from_bits(0x3FF0000000000000);           // 1.0
inline constexpr double three_halves = from_bits(0x3FF8000000000000);  // 1.5
inline constexpr double two = from_bits(0x4000000000000000);           // 2.0
inline constexpr double minus_one = from_bits(0xBFF0000000000000);     // -1.0
inline constexpr double half_pi = kHalfPi;

// Where atan changes path, on the high word of |x|: below kIdentityBelow
// atan x is x, below kBandHalfFrom the polynomial runs on x itself, the bands
// around 0.5, 1, 1.5 and infinity begin at kBandHalfFrom, kBandOneFrom,
// kBandThreeHalvesFrom and kBandInfinityFrom, and from kLargeFrom the result
// is +-pi/2.
inline constexpr int32_t kIdentityBelow = 0x3E200000;        // 2^-29
inline constexpr int32_t kBandHalfFrom = 0x3FDC0000;         // 0.4375
inline constexpr int32_t kBandOneFrom = 0x3FE60000;          // 0.6875
inline constexpr int32_t kBandThreeHalvesFrom = 0x3FF30000;  // 1.1875
inline constexpr int32_t kBandInfinityFrom = 0x40038000;     // 2.4375
inline constexpr int32_t kLargeFrom = 0x44100000;            // 2^66

}  // namespace atan_constants

}  // namespace vesk
