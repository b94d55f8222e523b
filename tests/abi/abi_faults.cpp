// A shared library that breaks every rule the ABI guard checks, for the
// guard's own test: twelve of the thirteen exports missing, an extra export,
// writable data, a C++ runtime dependency, an outside call, a fused
// multiply-add (linked without RELRO or BIND_NOW and with an executable stack
// by its CMake target).
#include <cstdlib>
#include <string>

int vesk_counter = 0;  // writable data

extern "C" __attribute__((visibility("default"))) double vesk_scalar_Abs(double x) { return x < 0 ? -x : x; }

// The fused multiply-add instruction: an extension on x86-64, base on aarch64.
#if defined(__x86_64__)
#define VESK_FAULT_FMA __attribute__((target("fma")))
#else
#define VESK_FAULT_FMA
#endif

extern "C" __attribute__((visibility("default"))) VESK_FAULT_FMA double vesk_extra_symbol(double a, double b,
                                                                                          double c) {
  ++vesk_counter;
  static std::string name = "libstdc++";  // needs the C++ runtime
  void* p = std::malloc(name.size());    // an outside call
  std::free(p);
  return __builtin_fma(a, b, c);
}
