#include "vesk_exports.h"

#include <dlfcn.h>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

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

namespace {

// Calls f(name, slot) for every export, in the order of the public header.
template <typename E, typename F>
void for_each_slot(E& e, F f) {
  f("vesk_scalar_getPi", e.getPi);
  f("vesk_scalar_Exp", e.Exp);
  f("vesk_scalar_Log", e.Log);
  f("vesk_scalar_Power", e.Power);
  f("vesk_scalar_Sqrt", e.Sqrt);
  f("vesk_scalar_Sin", e.Sin);
  f("vesk_scalar_Cos", e.Cos);
  f("vesk_scalar_SinCos", e.SinCos);
  f("vesk_scalar_Atan", e.Atan);
  f("vesk_scalar_Abs", e.Abs);
  f("vesk_scalar_Floor", e.Floor);
  f("vesk_scalar_Mod", e.Mod);
  f("vokTalvoErrMsg", e.ErrMsg);
}

}  // namespace

bool load_exports(const std::string& path, Exports* out, std::string* error) {
  // The library's bits assume the default environment: round to nearest,
  // subnormals neither flushed nor treated as zero.
#if defined(__x86_64__)
  const unsigned csr = _mm_getcsr();
  if ((csr & 0x8040u) != 0 || (csr & 0x6000u) != 0) {
    char buf[128];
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
    char buf[160];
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
  for_each_slot(e, [h](const char* name, auto& slot) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(h, name));
  });
  *out = e;
  return true;
}

const void* export_address(const Exports& e, const char* name) {
  const void* found = nullptr;
  for_each_slot(e, [&](const char* n, const auto& slot) {
    if (std::strcmp(n, name) == 0) found = reinterpret_cast<const void*>(slot);
  });
  return found;
}

Exports load_from_args_or_exit(int argc, char** argv) {
  const std::string lib = argc > 1 ? argv[1] : default_library_path();
  Exports e;
  std::string err;
  if (!load_exports(lib, &e, &err)) {
    std::fprintf(stderr, "cannot load %s: %s\n", lib.c_str(), err.c_str());
    std::exit(2);
  }
  std::printf("%s\n%s\n", lib.c_str(), describe(e).c_str());
  return e;
}

std::string describe(const Exports& e) {
  std::string present, missing;
  for (const char* n : kExportNames) {
    std::string& to = export_address(e, n) != nullptr ? present : missing;
    if (!to.empty()) to += ' ';
    to += n;
  }
  return "present: " + (present.empty() ? std::string("none") : present) +
         "; missing: " + (missing.empty() ? std::string("none") : missing);
}

}  // namespace vesk_verify
