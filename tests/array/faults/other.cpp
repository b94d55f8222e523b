// The faulty library's second object: the same inline function.
#include "shared.h"

extern "C" __attribute__((visibility("default"))) double vesk_array_Other(double x) { return vesk_faults_twice(x); }

// x87 arithmetic: long double.
extern "C" __attribute__((visibility("default"))) double vesk_array_Wide(double x) {
  return static_cast<double>(static_cast<long double>(x) * 3.0L);
}
