// The array library's levels this machine can run, by their VESK_ARRAY_LEVEL
// names (the two-lane level is "sse2" on every architecture).
#pragma once

#include <vector>

namespace vesk_verify {

inline std::vector<const char*> machine_array_levels() {
  std::vector<const char*> levels = {"scalar", "sse2"};
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) levels.push_back("avx2");
#endif
  return levels;
}

}  // namespace vesk_verify
