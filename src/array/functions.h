// The array functions, one line each, in the order of vesk_array.h: the one
// list that the levels' tables (levels.h), the scalar loop, the lane levels,
// the exports (dispatch.cpp) and the verification kit's list of exports
// (verify/exports/export_list.h) are expanded from.  The test
// export_lists_same holds vesk-array.map and include/vesk_array.h to it.
//
//   F(A, Name, member, Form)
//
// vesk_array_<Name> applies vesk_scalar_<Name> to every element; member is
// its entry in a level's table; Form is its signature, one of
//   Unary    (const double* x, double* r, size_t n)
//   Binary   (const double* x, const double* y, double* r, size_t n)
//   Pair     (const double* x, double* s, double* c, size_t n)
// A is handed to F unchanged, for an expansion that needs one more argument.
// Each entry stays on one line that starts with "F(" (the shell checks read
// the names from these lines).  Plain C preprocessor text: no C++ here.
#ifndef VESK_ARRAY_FUNCTIONS_H
#define VESK_ARRAY_FUNCTIONS_H

#define VESK_ARRAY_FUNCTIONS(F, A) \
  F(A, Exp, exp, Unary)            \
  F(A, Log, log, Unary)            \
  F(A, Sqrt, sqrt, Unary)          \
  F(A, Sin, sin, Unary)            \
  F(A, Cos, cos, Unary)            \
  F(A, Atan, atan, Unary)          \
  F(A, Abs, abs, Unary)            \
  F(A, Floor, floor, Unary)        \
  F(A, Power, power, Binary)       \
  F(A, Mod, mod, Binary)           \
  F(A, SinCos, sincos, Pair)

// Each form's parameter types, its parameters and their names as arguments.
#define VESK_ARRAY_TYPES_Unary (const double*, double*, size_t)
#define VESK_ARRAY_TYPES_Binary (const double*, const double*, double*, size_t)
#define VESK_ARRAY_TYPES_Pair (const double*, double*, double*, size_t)
#define VESK_ARRAY_PARAMETERS_Unary (const double* x, double* r, size_t n)
#define VESK_ARRAY_PARAMETERS_Binary (const double* x, const double* y, double* r, size_t n)
#define VESK_ARRAY_PARAMETERS_Pair (const double* x, double* s, double* c, size_t n)
#define VESK_ARRAY_ARGUMENTS_Unary x, r, n
#define VESK_ARRAY_ARGUMENTS_Binary x, y, r, n
#define VESK_ARRAY_ARGUMENTS_Pair x, s, c, n

#endif  // VESK_ARRAY_FUNCTIONS_H
