// libFuzzer entry: raw bit patterns into every export, invariants checked.
#include "invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk_check_invariants(data, size);
  return 0;
}
