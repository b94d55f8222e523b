// The array library's levels this machine can run, by their VESK_ARRAY_LEVEL
// names: "scalar", the two lanes ("sse2" on x86-64, "asimd" on aarch64) and,
// where the processor has AVX2, "avx2".
#pragma once

#include <vector>

namespace vesk_verify {

inline std::vector<const char*> machine_array_levels() {
#if defined(__x86_64__)
  std::vector<const char*> levels = {"scalar", "sse2"};
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) levels.push_back("avx2");
#else
  std::vector<const char*> levels = {"scalar", "asimd"};
#endif
  return levels;
}

}  // namespace vesk_verify
