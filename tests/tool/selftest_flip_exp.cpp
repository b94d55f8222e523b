// Put before libvesk.so.1 (LD_PRELOAD) for the test of vesk selftest:
// vesk_scalar_Exp with the last bit of one result flipped, exp(1)'s.
#include <dlfcn.h>

#include <bit>
#include <cstdint>

extern "C" __attribute__((visibility("default"))) double vesk_scalar_Exp(double x) {
  using Exp = double (*)(double);
  static const Exp real = reinterpret_cast<Exp>(dlsym(RTLD_NEXT, "vesk_scalar_Exp"));
  const double r = real(x);
  if (std::bit_cast<uint64_t>(x) != 0x3FF0000000000000) return r;
  return std::bit_cast<double>(std::bit_cast<uint64_t>(r) ^ 1);
}
