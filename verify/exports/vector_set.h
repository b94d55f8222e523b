// A fixed, seeded set of inputs and the evaluation of every math export over
// it: the common ground of the build matrix (digests), the thread test
// and the resource test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vesk_exports.h"

namespace vesk_verify {

struct VectorSet {
  std::vector<uint64_t> one;                          // arguments of the one-argument exports
  std::vector<std::pair<uint64_t, uint64_t>> two;     // pairs for Power and Mod
};

// Every argument of the catalogue of hard inputs (verify/catalogue: special
// values, thresholds, hard and worst cases) with both signs, samples of every
// binade, and `random_count` uniform bit patterns; pairs: every two special
// values, the catalogue's pairs, and three pairs per argument.
VectorSet make_vector_set(size_t random_count, uint64_t seed);

// The number of results evaluate_all writes.
size_t result_count(const VectorSet& v);

// Every math export over the set, result bit patterns in a fixed
// order, into out[0 .. result_count).  Allocates nothing.
void evaluate_all(const Exports& e, const VectorSet& v, uint64_t* out);

// FNV-1a over the results, as 16 hex digits.
std::string digest(const uint64_t* results, size_t n);

}  // namespace vesk_verify
