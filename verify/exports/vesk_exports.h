// The library's exports, taken at run time from a built libvesk.so.
//
// The verification tools, the tests that load a built library and the
// benchmarks open the shared library with dlopen and take every export of
// export_list.h from it by name: a library that lacks one is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "export_list.h"

namespace vesk_verify {

using Fn1 = double (*)(double);
using Fn2 = double (*)(double, double);

// One pointer per export, named as in export_list.h (e.Exp, e.ErrMsg, ...).
struct Exports {
#define VESK_EXPORT_SLOT(symbol, member, result, parameters) result(*member) parameters = nullptr;
  VESK_SCALAR_EXPORTS(VESK_EXPORT_SLOT)
#undef VESK_EXPORT_SLOT
};

// The thirteen export names, in the order of the public header.
inline constexpr const char* kExportNames[] = {
#define VESK_EXPORT_NAME(symbol, member, result, parameters) #symbol,
    VESK_SCALAR_EXPORTS(VESK_EXPORT_NAME)
#undef VESK_EXPORT_NAME
};

// The libvesk.so of this build tree (set at configure time).
const char* default_library_path();

// Loads the library at path (its own copy: RTLD_LOCAL, so several builds can
// be loaded side by side) and takes every export from it.  Returns false and
// sets *error when the process's floating-point environment is not the
// default one, when the library cannot be loaded, or when it lacks an export
// (the message names the missing ones).
bool load_exports(const std::string& path, Exports* out, std::string* error);

// load_exports, or "cannot load PATH: why" on standard error and exit
// status 2.
Exports load_or_exit(const std::string& path);

// load_or_exit of the library named by argv[1] (or the default one), whose
// path it prints.
Exports load_from_args_or_exit(int argc, char** argv);

}  // namespace vesk_verify
