// Java's StrictMath as an independent reference, run as a child process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk_test {

// True when the oracle (a Java runtime and its class) is available.
bool oracle_available();

// StrictMath's results for fn ("exp", "log", "pow", "sin", "cos", "atan",
// "sqrt", "floor", "fmod") on the bit patterns x (and y for the two-argument
// functions), as bit patterns, in input order.  Aborts the test on failure.
std::vector<uint64_t> strict_math(const std::string& fn, const std::vector<uint64_t>& x,
                                  const std::vector<uint64_t>& y = {});

}  // namespace vesk_test
