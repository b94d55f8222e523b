// Java's StrictMath as an independent reference, through the oracle's client
// (verify/oracle/strict_math.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk_test {

// True when the oracle (a Java runtime and its jar) is available.
bool oracle_available();

// StrictMath's results for fn ("exp", "log", "pow", "sin", "cos", "atan") on
// the bit patterns x (and y for pow), as bit patterns, in input order.  Adds
// a test failure and returns no results when the oracle fails.
std::vector<uint64_t> strict_math(const std::string& fn, const std::vector<uint64_t>& x,
                                  const std::vector<uint64_t>& y = {});

}  // namespace vesk_test
