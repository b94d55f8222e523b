// Seeded inputs for the differential tests of sin, cos and atan.
#pragma once

#include <cstdint>
#include <vector>

namespace vesk_test {

// About 1.3 million bit patterns, both signs: uniform patterns (every
// exponent, up to the largest finite), uniform values on [-pi/4, pi/4],
// [-pi, pi] and [-1647100, 1647100], every binade from 2^-40 to 2^1023, runs
// of consecutive doubles at each threshold of the reductions, the kernels and
// atan, high words shared with m pi/2, the doubles closest to multiples of
// pi/2 at every exponent and their neighbours, arguments whose reduced value
// falls just above 0.78125, and the special values.
std::vector<uint64_t> trig_inputs(uint64_t seed);

}  // namespace vesk_test
