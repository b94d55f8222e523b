#include "vesk_exports.h"

#include <dlfcn.h>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <cstdio>
#include <cstdlib>

// The host API that the diagnostics bridge imports.  The tools define it
// themselves (and export it from the executable), so that libvesk.so loads
// even where no host is installed; none of the tools calls the bridge.
extern "C" {
__attribute__((weak, visibility("default"))) void* kuCreateString_800(const char*) { return nullptr; }
__attribute__((weak, visibility("default"))) int32_t vokCallCorvane_800(int32_t, void**, int32_t, void**,
                                                                        const char*) {
  return 0;
}
}

namespace vesk_verify {

const char* default_library_path() { return VESK_LIBRARY_PATH; }

bool load_exports(const std::string& path, Exports* out, std::string* error) {
  // The library's bits assume the default environment: round to nearest,
  // subnormals neither flushed nor treated as zero.
#if defined(__x86_64__)
  const unsigned csr = _mm_getcsr();
  if ((csr & 0x8040u) != 0 || (csr & 0x6000u) != 0) {
    char buf[192];
    std::snprintf(buf, sizeof buf, "this process runs with MXCSR 0x%04X (flush-to-zero, denormals-are-zero or a "
                  "rounding mode other than nearest): results would not be the library's", csr);
    *error = buf;
    return false;
  }
#elif defined(__aarch64__)
  // FPCR: DN (bit 25, every NaN result the default NaN), FZ (bit 24) and the
  // rounding mode (bits 23-22).
  uint64_t fpcr;
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  if ((fpcr & 0x03C00000u) != 0) {
    char buf[192];
    std::snprintf(buf, sizeof buf, "this process runs with FPCR 0x%08llX (default-NaN mode, flush-to-zero or a "
                  "rounding mode other than nearest): results would not be the library's",
                  static_cast<unsigned long long>(fpcr));
    *error = buf;
    return false;
  }
#endif
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    const char* why = dlerror();
    *error = why != nullptr ? why : "dlopen failed";
    return false;
  }
  Exports e;
  std::string missing;
#define VESK_EXPORT_TAKE(symbol, member, result, parameters)                     \
  e.member = reinterpret_cast<decltype(e.member)>(dlsym(h, #symbol));             \
  if (e.member == nullptr) missing += (missing.empty() ? "" : " ") + std::string(#symbol);
  VESK_SCALAR_EXPORTS(VESK_EXPORT_TAKE)
#undef VESK_EXPORT_TAKE
  if (!missing.empty()) {
    *error = "exports missing: " + missing;
    dlclose(h);
    return false;
  }
  *out = e;
  return true;
}

Exports load_or_exit(const std::string& path) {
  Exports e;
  std::string err;
  if (!load_exports(path, &e, &err)) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), err.c_str());
    std::exit(2);
  }
  return e;
}

Exports load_from_args_or_exit(int argc, char** argv) {
  const std::string lib = argc > 1 ? argv[1] : default_library_path();
  const Exports e = load_or_exit(lib);
  std::printf("%s\n", lib.c_str());
  return e;
}

}  // namespace vesk_verify
