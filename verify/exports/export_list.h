// The exports of libvesk.so and libvesk-array.so, one line each.
//
//   X(symbol, member, return type, (parameter types))
//
// The loader (vesk_exports.h) holds one pointer per line, named `member`; the
// ABI guards read the symbol names from these lines (and from the "F(" lines
// of src/array/functions.h for the array functions), so each entry stays on
// one line that starts with "X(" and no other line does; a test holds
// src/vesk.map, src/array/vesk-array.map and include/vesk_array.h to the same
// names.  The order is the public headers'.
#pragma once

#include "../../src/array/functions.h"

// libvesk.so: the thirteen.
#define VESK_SCALAR_EXPORTS(X)                                  \
  X(vesk_scalar_getPi, getPi, double, (void))                   \
  X(vesk_scalar_Exp, Exp, double, (double))                     \
  X(vesk_scalar_Log, Log, double, (double))                     \
  X(vesk_scalar_Power, Power, double, (double, double))         \
  X(vesk_scalar_Sqrt, Sqrt, double, (double))                   \
  X(vesk_scalar_Sin, Sin, double, (double))                     \
  X(vesk_scalar_Cos, Cos, double, (double))                     \
  X(vesk_scalar_SinCos, SinCos, void, (double, double*, double*)) \
  X(vesk_scalar_Atan, Atan, double, (double))                   \
  X(vesk_scalar_Abs, Abs, double, (double))                     \
  X(vesk_scalar_Floor, Floor, double, (double))                 \
  X(vesk_scalar_Mod, Mod, double, (double, double))             \
  X(vokTalvoErrMsg, ErrMsg, int32_t, (const char*, int32_t))

// libvesk-array.so: the functions of src/array/functions.h and the level
// query.  The ABI guards read the functions' names from that list's lines.
#define VESK_ARRAY_EXPORT_OF(X, Name, member, Form) X(vesk_array_##Name, Name, void, VESK_ARRAY_TYPES_##Form)
#define VESK_ARRAY_EXPORTS(X)                          \
  VESK_ARRAY_FUNCTIONS(VESK_ARRAY_EXPORT_OF, X)        \
  X(vesk_array_Level, Level, const char*, (void))
