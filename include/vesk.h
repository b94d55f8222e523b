/*
 * vesk: bit-exact scalar elementary functions on binary64.
 *
 * Every result is fixed bit for bit: it follows from binary64 operations in a
 * fixed order with fixed constants, whatever the machine, compiler or build.
 * The functions keep no state, allocate nothing and write no global data, so
 * any thread may call them at any time.  The header is usable from C and C++.
 */
#ifndef VESK_H
#define VESK_H

#include <stdint.h>

#if defined(__GNUC__)
#define VESK_API __attribute__((visibility("default")))
#else
#define VESK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* pi, the binary64 nearest to it (0x400921FB54442D18). */
VESK_API double vesk_scalar_getPi(void);

/* e^x. */
VESK_API double vesk_scalar_Exp(double x);

/* Natural logarithm of x. */
VESK_API double vesk_scalar_Log(double x);

/* x^y: x is the base, y the exponent. */
VESK_API double vesk_scalar_Power(double x, double y);

/* Correctly rounded square root.  For x < 0 the result is the default NaN
 * (0xFFF8000000000000) and the platform's sqrt is also called with x, so that
 * its domain-error reporting takes place. */
VESK_API double vesk_scalar_Sqrt(double x);

/* Sine and cosine of x (radians). */
VESK_API double vesk_scalar_Sin(double x);
VESK_API double vesk_scalar_Cos(double x);

/* Stores sin x through sine, then cos x through cosine, from one argument
 * reduction; the bits are exactly those of vesk_scalar_Sin and
 * vesk_scalar_Cos.  Both pointers must be writable; if they are the same
 * object it ends holding the cosine. */
VESK_API void vesk_scalar_SinCos(double x, double *sine, double *cosine);

/* Arctangent of x, in radians, in [-pi/2, pi/2]. */
VESK_API double vesk_scalar_Atan(double x);

/* x with its sign bit cleared; no arithmetic, NaNs keep their payload. */
VESK_API double vesk_scalar_Abs(double x);

/* The largest integer not above x; NaNs come back unchanged. */
VESK_API double vesk_scalar_Floor(double x);

/* The modulus of x by y with the sign of the divisor y; quotients within a
 * relative 2^-52 of an integer give a zero when y is not an integer. */
VESK_API double vesk_scalar_Mod(double x, double y);

/* Raises a host diagnostic from a message identifier: kind 0 raises an error,
 * kind 1 a warning, any other kind only builds the message object.  Returns
 * the integer result of the last host call it made. */
VESK_API int32_t vokTalvoErrMsg(const char *identifier, int32_t kind);

#ifdef __cplusplus
}
#endif

#endif /* VESK_H */
