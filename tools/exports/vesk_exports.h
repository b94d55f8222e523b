// The library's exports, found at run time in a built libvesk.so.
//
// The verification tools load the shared library with dlopen and look every
// export up by name, so they run against whatever exports a build has: a
// missing one is a null pointer, reported as skipped, never a link error.
#pragma once

#include <cstdint>
#include <string>

namespace vesk_verify {

using Fn1 = double (*)(double);
using Fn2 = double (*)(double, double);
using FnSinCos = void (*)(double, double*, double*);
using FnPi = double (*)();
using FnErrMsg = int32_t (*)(const char*, int32_t);

struct Exports {
  FnPi getPi = nullptr;
  Fn1 Exp = nullptr, Log = nullptr, Sqrt = nullptr, Sin = nullptr, Cos = nullptr, Atan = nullptr,
      Abs = nullptr, Floor = nullptr;
  Fn2 Power = nullptr, Mod = nullptr;
  FnSinCos SinCos = nullptr;
  FnErrMsg ErrMsg = nullptr;
};

// The thirteen export names, in the order of the public header.
inline constexpr const char* kExportNames[13] = {
    "vesk_scalar_getPi", "vesk_scalar_Exp",   "vesk_scalar_Log",    "vesk_scalar_Power",
    "vesk_scalar_Sqrt",  "vesk_scalar_Sin",   "vesk_scalar_Cos",    "vesk_scalar_SinCos",
    "vesk_scalar_Atan",  "vesk_scalar_Abs",   "vesk_scalar_Floor",  "vesk_scalar_Mod",
    "vokTalvoErrMsg"};

// The libvesk.so of this build tree (set at configure time).
const char* default_library_path();

// Loads the library at path (its own copy: RTLD_LOCAL, so several builds can
// be loaded side by side) and resolves every export present.  Returns false
// and sets *error when the library cannot be loaded.
bool load_exports(const std::string& path, Exports* out, std::string* error);

// Loads the library named by argv[1] (or the default one), prints which
// exports it has, and exits with status 2 when it cannot be loaded.
Exports load_from_args_or_exit(int argc, char** argv);

// "present: a b c; missing: d e" for the thirteen names.
std::string describe(const Exports& e);

// The address of an export by name (nullptr when missing).
const void* export_address(const Exports& e, const char* name);

}  // namespace vesk_verify
