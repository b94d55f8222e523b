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
// LIBRARY with verify/exports' loader, and calls every export on arguments that
// include subnormal results.  After each step the control bits must be unchanged.  (The status flags are not compared: the
// arithmetic raises inexact and underflow, as any arithmetic does.)  A library
// that brings fast-math's start-up routine fails at the load, and
// vesk_scalar_Exp(-740) then gives +0 instead of 0x0000000000000055.
// Exit status 0: unchanged throughout; 1: some step changed it or a result is
// wrong; 2: the library could not be loaded or lacks an export.
#include <dlfcn.h>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bits.h"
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

// Each export's calls, by its signature, on arguments from every range:
// subnormal results, the huge reduction, the power core's subnormal path, the
// mod's wide gaps, NaNs.  The bridge is called only where a host is loaded.
constexpr double kOneArg[] = {-740.0, -0.0, 0x1p-1074, 0.5, 1e22, 0x1p1023, -3.0, __builtin_nan("")};
constexpr double kTwoArg[][2] = {{0.5, 1074.5}, {2.0, -1074.0}, {-2.5, 3.0}, {1e300, 1e-300}, {0.3, 0.1}};

void call(double (*f)(), bool) { f(); }
void call(double (*f)(double), bool) {
  for (double x : kOneArg) f(x);
}
void call(double (*f)(double, double), bool) {
  for (const auto& a : kTwoArg) f(a[0], a[1]);
}
void call(void (*f)(double, double*, double*), bool) {
  for (double x : kOneArg) {
    double s, c;
    f(x, &s, &c);
  }
}
void call(int32_t (*f)(const char*, int32_t), bool host) {
  if (host) f("vesk:fpenv", 1);
}

using vesk_test::bits;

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
  const vesk_verify::Exports e = vesk_verify::load_or_exit(argv[1]);
  expect_default(std::string("loading ") + argv[1]);

#define VESK_EXPORT_CALL(symbol, member, result, parameters) \
  call(e.member, argc > 2);                                  \
  expect_default("calling " #symbol);
  VESK_SCALAR_EXPORTS(VESK_EXPORT_CALL)
#undef VESK_EXPORT_CALL

  // What a flushed environment would show first.
  const uint64_t got = bits(e.Exp(-740.0));
  if (got != 0x0000000000000055) {
    std::printf("FAIL: vesk_scalar_Exp(-740) = 0x%016" PRIX64 ", expected 0x0000000000000055\n", got);
    ++failures;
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
