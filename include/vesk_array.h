/*
 * vesk-array: the vesk functions over arrays of binary64, element by element.
 *
 * Every element of every result is bit for bit the result of the matching
 * scalar function of vesk.h (vesk_scalar_Exp for vesk_array_Exp, ...) on the
 * same input, for every input: NaN payloads, signalling NaNs, subnormals,
 * infinities, the power function's special pairs, huge trigonometric
 * arguments and the modulus's snapping included.  The library computes
 * several elements at once (two or four lanes, chosen for the processor when
 * the library is first called), and the lanes perform exactly the scalar
 * function's operations, never a fused multiply-add; an element the lanes do
 * not cover exactly is computed by the scalar code itself.
 *
 * Every function takes any n (0 included) and arrays of any alignment.  A
 * result array may be an input array itself (exact aliasing: the same first
 * element); any other overlap of a result with an input is not allowed.  The
 * functions keep no state, allocate nothing and may be called from any thread
 * at any time.  vesk_array_Sqrt calls the platform's sqrt once for each
 * negative element, as vesk_scalar_Sqrt does, for its domain-error reporting.
 *
 * The environment variable VESK_ARRAY_LEVEL, read once at the first call,
 * picks the form: "scalar" (one element at a time), "sse2" (two lanes) or
 * "avx2" (four lanes), on aarch64 "scalar" or "asimd" (two lanes of Advanced
 * SIMD), in any case ("AVX2"), white space before and after
 * ignored (" scalar\n").  Unset, empty, any other value, or a form the
 * processor lacks gives the best form it has.  Every form gives the same
 * bits.
 */
#ifndef VESK_ARRAY_H
#define VESK_ARRAY_H

#include <stddef.h>

#if defined(__GNUC__)
#define VESK_ARRAY_API __attribute__((visibility("default")))
#else
#define VESK_ARRAY_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* result[i] = vesk_scalar_Fn(x[i]) for i < n. */
VESK_ARRAY_API void vesk_array_Exp(const double *x, double *result, size_t n);
VESK_ARRAY_API void vesk_array_Log(const double *x, double *result, size_t n);
VESK_ARRAY_API void vesk_array_Sqrt(const double *x, double *result, size_t n);
VESK_ARRAY_API void vesk_array_Sin(const double *x, double *result, size_t n);
VESK_ARRAY_API void vesk_array_Cos(const double *x, double *result, size_t n);
VESK_ARRAY_API void vesk_array_Atan(const double *x, double *result, size_t n);
VESK_ARRAY_API void vesk_array_Abs(const double *x, double *result, size_t n);
VESK_ARRAY_API void vesk_array_Floor(const double *x, double *result, size_t n);

/* result[i] = vesk_scalar_Power(x[i], y[i]), vesk_scalar_Mod(x[i], y[i]). */
VESK_ARRAY_API void vesk_array_Power(const double *x, const double *y, double *result, size_t n);
VESK_ARRAY_API void vesk_array_Mod(const double *x, const double *y, double *result, size_t n);

/* sine[i] and cosine[i] as vesk_scalar_SinCos(x[i], ...) stores them.  sine
 * and cosine must be distinct arrays unless they are the same array, which
 * then ends holding the cosines; either may be x itself. */
VESK_ARRAY_API void vesk_array_SinCos(const double *x, double *sine, double *cosine, size_t n);

/* The name of the form the functions run: "scalar", "sse2" or "avx2" (on
 * aarch64 "scalar" or "asimd").  The first call of any function of this
 * library fixes it; the string is static. */
VESK_ARRAY_API const char *vesk_array_Level(void);

#ifdef __cplusplus
}
#endif

#endif /* VESK_ARRAY_H */
