// The exports of libvesk.so and libvesk-array.so, one line each.
//
//   X(symbol, member, return type, (parameter types))
//
// The loader (vesk_exports.h) holds one pointer per line, named `member`; the
// ABI guards read the symbol names from these lines, so each entry stays on
// one line that starts with "X(" and no other line does; a test holds
// src/vesk.map and src/array/vesk-array.map to the same names.  The order is
// the public headers'.
#pragma once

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

// libvesk-array.so: the eleven functions and the level query.
#define VESK_ARRAY_EXPORTS(X)                                                        \
  X(vesk_array_Exp, Exp, void, (const double*, double*, size_t))                     \
  X(vesk_array_Log, Log, void, (const double*, double*, size_t))                     \
  X(vesk_array_Sqrt, Sqrt, void, (const double*, double*, size_t))                   \
  X(vesk_array_Sin, Sin, void, (const double*, double*, size_t))                     \
  X(vesk_array_Cos, Cos, void, (const double*, double*, size_t))                     \
  X(vesk_array_Atan, Atan, void, (const double*, double*, size_t))                   \
  X(vesk_array_Abs, Abs, void, (const double*, double*, size_t))                     \
  X(vesk_array_Floor, Floor, void, (const double*, double*, size_t))                 \
  X(vesk_array_Power, Power, void, (const double*, const double*, double*, size_t)) \
  X(vesk_array_Mod, Mod, void, (const double*, const double*, double*, size_t))     \
  X(vesk_array_SinCos, SinCos, void, (const double*, double*, double*, size_t))     \
  X(vesk_array_Level, Level, const char*, (void))
