// The input: byte 0 picks the array's start (its low three bits, in elements
// from a 64-byte boundary) and the placement of the results (the next two);
// the rest, in 8-byte groups (the last one padded with zeros), are the bit
// patterns x[j]; the two-argument functions take y[j] = x[j + 1] (cyclically).
#include "array_invariants.h"

#include <algorithm>
#include <vector>

#include "array_check.h"

std::string vesk_array_check_input(const uint8_t* data, size_t size) {
  if (size < 2) return "";
  const size_t start = data[0] & 7;
  const unsigned placement = (data[0] >> 3) & 3;
  std::vector<uint64_t> xs((size - 1 + 7) / 8, 0);
  std::copy(data + 1, data + size, reinterpret_cast<uint8_t*>(xs.data()));
  std::vector<uint64_t> ys(xs.size());
  for (size_t j = 0; j < xs.size(); ++j) ys[j] = xs[(j + 1) % xs.size()];
  for (const auto* level : vesk_array_test::levels())
    for (const auto& f : vesk_array_test::functions()) {
      const unsigned placements = f.arity == 1 ? 2 : f.arity == 2 ? 3 : 4;
      const auto p = static_cast<vesk_array_test::Placement>(placement % placements);
      std::string fault = vesk_array_test::run(*level, f, xs, f.arity == 2 ? ys : std::vector<uint64_t>(), start, p);
      if (!fault.empty()) return fault;
    }
  return "";
}
