// libFuzzer entry: raw bit patterns through every array function at every
// level, each element compared with the scalar export.
#include <cstdio>
#include <cstdlib>

#include "array_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = vesk_array_check_input(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "array differs from scalar: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
