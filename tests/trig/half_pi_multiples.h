// Doubles that come close to multiples of pi/2, computed independently with
// MPFR and GMP: the hard inputs of every reduction by pi/2.
#pragma once

#include <cstdint>
#include <vector>

namespace vesk_test {

struct NearMultiple {
  uint64_t x;       // bit pattern of a positive double
  double log2_dist; // log2 of |x 2/pi - N|, N the nearest integer
};

// For every exponent k in [k_lo, k_hi], the doubles p 2^k (p < 2^53) closest to
// a multiple of pi/2: p runs over the last `per_exponent` denominators below
// 2^53 of the continued-fraction convergents of 2^k 2/pi (best approximations,
// so the last one is the closest of all p at that k).
std::vector<NearMultiple> convergent_multiples(int k_lo, int k_hi, int per_exponent);

// The double nearest to m pi/2.
uint64_t nearest_multiple(uint64_t m);

// Bits b of 2/pi after the binary point, b = first .. first + count - 1, as an
// integer (count <= 64).
uint64_t two_over_pi_bits(int first, int count);

}  // namespace vesk_test
