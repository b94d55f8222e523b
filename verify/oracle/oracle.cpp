/*
 * Starts a fresh StrictMath child for each call and reports its failures as test failures. Partial
 * results are discarded, so a caller gets either one result per input or an empty vector, also
 * when x is empty.
 */
#include "oracle.h"

#include <gtest/gtest.h>

#include "strict_math.h"

namespace vesk_test {

bool oracle_available() { return vesk_oracle::available(); }

std::vector<uint64_t> strict_math(const std::string& fn, const std::vector<uint64_t>& x,
                                  const std::vector<uint64_t>& y) {
  std::vector<uint64_t> out;
  vesk_oracle::StrictMathProcess oracle;
  std::string error;
  if (!oracle.start(fn, &error)) {
    ADD_FAILURE() << error;
    return out;
  }
  if (!oracle.eval(x, y, &out) || out.size() != x.size()) {
    ADD_FAILURE() << "the StrictMath oracle failed for " << fn << " (" << out.size() << " of " << x.size()
                  << " results)";
    out.clear();
  }
  return out;
}

}  // namespace vesk_test
