// Loading libvesk.so and calling its exports leave the process's
// floating-point environment as it was.
//
//   vesk_fp_environment_test LIBRARY [HOST_DIR]
//
// A fresh process checks that it starts in the default environment (on
// x86-64 MXCSR 0x1F80: round to nearest, all exceptions masked, no
// flush-to-zero, no denormals-are-zero, and x87 control word 0x037F; on
// aarch64 FPCR 0), loads the host libraries
// libku.so and libvok.so from HOST_DIR (as a host process has them) and then
// LIBRARY with dlopen, and calls every export on arguments that include
// subnormal results.  After each step the control bits must be unchanged.  (The status flags are not compared: the
// arithmetic raises inexact and underflow, as any arithmetic does.)  A library
// that brings fast-math's start-up routine fails at the load, and
// vesk_scalar_Exp(-740) then gives +0 instead of 0x0000000000000055.
// Exit status 0: unchanged throughout; 1: some step changed it or a result is
// wrong; 2: the library could not be loaded.
#include <dlfcn.h>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "vesk_exports.h"

namespace {

int failures = 0;

#if defined(__x86_64__)
constexpr unsigned kStatusFlags = 0x3F;  // IE DE ZE OE UE PE: sticky, set by arithmetic
constexpr unsigned kDefaultMxcsr = 0x1F80;
constexpr uint16_t kDefaultX87 = 0x037F;

unsigned mxcsr_control() { return _mm_getcsr() & ~kStatusFlags; }

uint16_t x87_control() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

void expect_default(const std::string& step) {
  const unsigned m = mxcsr_control();
  const uint16_t c = x87_control();
  if (m != kDefaultMxcsr || c != kDefaultX87) {
    std::printf("FAIL: after %s: MXCSR 0x%04X (expected 0x%04X), x87 control word 0x%04X (expected 0x%04X)\n",
                step.c_str(), _mm_getcsr(), kDefaultMxcsr, c, kDefaultX87);
    ++failures;
  }
}

void print_environment() {
  std::printf("MXCSR 0x%04X and x87 control word 0x%04X", mxcsr_control(), x87_control());
}
#elif defined(__aarch64__)
uint64_t fpcr() {
  uint64_t v;
  __asm__ volatile("mrs %0, fpcr" : "=r"(v));
  return v;
}

void expect_default(const std::string& step) {  // FPCR 0: round to nearest, no flush-to-zero
  if (fpcr() != 0) {
    std::printf("FAIL: after %s: FPCR 0x%08" PRIX64 " (expected 0)\n", step.c_str(), fpcr());
    ++failures;
  }
}

void print_environment() { std::printf("FPCR 0x%08" PRIX64, fpcr()); }
#else
#error "the floating-point control state of this architecture is not known here"
#endif

void* open_or_exit(const std::string& path, int mode) {
  void* h = dlopen(path.c_str(), mode);
  if (h == nullptr) {
    std::printf("cannot load %s: %s\n", path.c_str(), dlerror());
    std::exit(2);
  }
  return h;
}

template <typename F>
F symbol(void* h, const char* name) {
  void* p = dlsym(h, name);
  if (p == nullptr) {
    std::printf("FAIL: %s is not exported\n", name);
    ++failures;
  }
  return reinterpret_cast<F>(p);
}

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vesk_fp_environment_test LIBRARY [HOST_DIR]\n");
    return 2;
  }
  expect_default("process start-up (this program itself)");
  if (argc > 2) {
    for (const char* host : {"libku.so", "libvok.so"}) {
      open_or_exit(std::string(argv[2]) + "/" + host, RTLD_NOW | RTLD_GLOBAL);
      expect_default(std::string("loading ") + host);
    }
  }
  void* h = open_or_exit(argv[1], RTLD_NOW | RTLD_LOCAL);
  expect_default(std::string("loading ") + argv[1]);

  using vesk_verify::Fn1;
  using vesk_verify::Fn2;
  // Arguments from every range: subnormal results, the huge reduction, the
  // power core's subnormal path, the mod's wide gaps, NaNs.
  const double one_arg[] = {-740.0, -0.0, 0x1p-1074, 0.5, 1e22, 0x1p1023, -3.0, __builtin_nan("")};
  const double two_arg[][2] = {{0.5, 1074.5}, {2.0, -1074.0}, {-2.5, 3.0}, {1e300, 1e-300}, {0.3, 0.1}};
  for (const char* name : vesk_verify::kExportNames) {
    const std::string n = name;
    if (n == "vesk_scalar_getPi") {
      if (auto f = symbol<vesk_verify::FnPi>(h, name)) f();
    } else if (n == "vesk_scalar_Power" || n == "vesk_scalar_Mod") {
      if (auto f = symbol<Fn2>(h, name))
        for (const auto& a : two_arg) f(a[0], a[1]);
    } else if (n == "vesk_scalar_SinCos") {
      if (auto f = symbol<vesk_verify::FnSinCos>(h, name))
        for (double x : one_arg) {
          double s, c;
          f(x, &s, &c);
        }
    } else if (n == "vokTalvoErrMsg") {
      if (argc > 2)
        if (auto f = symbol<vesk_verify::FnErrMsg>(h, name)) f("vesk:fpenv", 1);
    } else {
      if (auto f = symbol<Fn1>(h, name))
        for (double x : one_arg) f(x);
    }
    expect_default(std::string("calling ") + name);
  }

  // What a flushed environment would show first.
  if (auto exp = symbol<Fn1>(h, "vesk_scalar_Exp")) {
    const uint64_t got = bits(exp(-740.0));
    if (got != 0x0000000000000055) {
      std::printf("FAIL: vesk_scalar_Exp(-740) = 0x%016" PRIX64 ", expected 0x0000000000000055\n", got);
      ++failures;
    }
  }
  if (failures != 0) {
    std::printf("floating-point environment: %d check(s) failed\n", failures);
    return 1;
  }
  std::printf("floating-point environment: ");
  print_environment();
  std::printf(" throughout (start-up, load and %zu exports)\n", std::size(vesk_verify::kExportNames));
  return 0;
}
