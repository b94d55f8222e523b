/*
 * vesk: bit-exact scalar elementary functions on binary64.
 *
 * Every result is fixed bit for bit: it follows from binary64 operations in a
 * fixed order with fixed constants, whatever the machine, compiler or build.
 * The functions keep no state, allocate nothing and write no global data, so
 * any thread may call them at any time.  The header is usable from C and C++.
 *
 * The default NaN is 0xFFF8000000000000 (quiet, sign bit set); an invalid
 * operation returns it, whatever NaN came in, unless a block below says
 * otherwise.  Accuracy is the largest error found against correctly rounded
 * values (10^7 inputs per domain and a catalogue of hard inputs; see the
 * README's accuracy table): these functions are not correctly rounded, except
 * where a block says so.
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

/* pi, the binary64 nearest to it: 0x400921FB54442D18 (3.141592653589793). */
VESK_API double vesk_scalar_getPi(void);

/* e^x.
 *   any NaN                                       -> default NaN
 *   +inf -> +inf;  -inf -> +0
 *   x > 709.782712893384 (0x40862E42FEFA39EF)      -> +inf
 *   x < -745.1332191019411 (0xC0874910D52D3051)    -> +0
 *   |x| < 2^-28 (+-0 and subnormals included)      -> 1 + x
 * Largest error found: 0.919 ulp. */
VESK_API double vesk_scalar_Exp(double x);

/* Natural logarithm of x.
 *   +-0 -> -inf;  x < 0 and -inf -> default NaN
 *   a NaN with the sign bit clear -> that NaN, bit for bit (a signalling NaN
 *   stays signalling);  a NaN with the sign bit set -> default NaN
 *   +inf -> +inf;  1 -> +0
 * Largest error found: 0.922 ulp. */
VESK_API double vesk_scalar_Log(double x);

/* x^y: x is the base, y the exponent.  The first rule that applies decides:
 *   1. y = 2 -> x * x;  2. y = 1 -> x, bit for bit;
 *   3. y = +-0 and x not a NaN -> 1;  4. y = -1 -> 1 / x
 *      (a NaN x passes rules 1, 2 and 4, made quiet by 1 and 4);
 *   5. x or y a NaN -> default NaN (NaN^0, 1^NaN and NaN^0.5 too);
 *   6. y = +-inf: (+-1)^(+-inf) -> 1; otherwise +inf or +0 by whether
 *      |x| > 1 and the sign of y;
 *   7. y = 0.5 and x's sign bit clear (+0, positive, +inf) -> the square root
 *      as vesk_scalar_Sqrt gives it, with no platform call;
 *   8. x = +-0, +-1, +-inf by the usual sign and odd-integer rules;
 *      (-1)^(non-integer) -> default NaN;
 *   9. negative finite x and non-integer y -> default NaN;
 *   otherwise computed: overflow -> +-inf, underflow -> +-0 (negative only
 *   for a negative x and an odd integer y).
 * Largest error found: 0.869 ulp. */
VESK_API double vesk_scalar_Power(double x, double y);

/* Square root of x, correctly rounded.
 *   -0 -> +0;  +inf -> +inf;  a NaN -> that NaN made quiet (sign, payload kept)
 *   x < 0 and -inf -> default NaN; the platform's sqrt is then also called
 *   with x, so that its domain-error reporting takes place (its result is not
 *   used). */
VESK_API double vesk_scalar_Sqrt(double x);

/* Sine of x (radians).
 *   +-0 and |x| < 2^-27 (subnormals included) -> x
 *   +-inf and any NaN -> default NaN
 * Largest error found: 0.849 ulp. */
VESK_API double vesk_scalar_Sin(double x);

/* Cosine of x (radians).
 *   +-0 and |x| < 2^-27 -> 1
 *   +-inf and any NaN -> 0x7FF8000000000000 (the default NaN, sign bit clear)
 * Largest error found: 0.859 ulp. */
VESK_API double vesk_scalar_Cos(double x);

/* Stores sin x through sine, then cos x through cosine, from one argument
 * reduction; the bits are exactly those of vesk_scalar_Sin and
 * vesk_scalar_Cos for every x, the special values included.  Both pointers
 * must be writable; if they are the same object it ends holding the
 * cosine. */
VESK_API void vesk_scalar_SinCos(double x, double *sine, double *cosine);

/* Arctangent of x, in radians, in [-pi/2, pi/2].
 *   +-0 and |x| < 2^-29 -> x;  any NaN -> default NaN
 *   +inf and x >= 2^66 -> 0x3FF921FB54442D18 (pi/2)
 *   -inf and x <= -2^66 -> 0xBFF921FB54442D18
 * Largest error found: 0.848 ulp. */
VESK_API double vesk_scalar_Atan(double x);

/* x with its sign bit cleared, and no arithmetic: -0 -> +0, -inf -> +inf, a
 * NaN keeps its payload and its signalling state. */
VESK_API double vesk_scalar_Abs(double x);

/* The largest integer not above x, exact.
 *   +-0, +-inf and |x| >= 2^52 -> x;  a NaN -> that NaN, bit for bit
 *   0 < x < 1 -> +0;  -1 < x < 0 -> -1 */
VESK_API double vesk_scalar_Floor(double x);

/* The modulus x - y * floor(x / y), with the sign of the divisor y.  The
 * first rule that applies decides:
 *   1. y = +-0 -> x, bit for bit (a NaN or an infinity unchanged), but y when
 *      x is a zero too;
 *   2. x = +-inf or a NaN, or y a NaN -> default NaN;
 *   3. |x| < |y| (every finite x with y = +-inf included): x when x has y's
 *      sign; a zero with y's sign when x is a zero of the other sign;
 *      otherwise x + y, rounded once (y itself for y = +-inf);
 *   4. |x| = |y| -> a zero with y's sign;
 *   5. the exact remainder of |x| by |y| with x's sign, plus y (rounded once)
 *      when the signs differ.
 * Then, when x and y are finite and y is not an integer, a non-zero result
 * of 3 or 5 is snapped: with q = x / y rounded to binary64 and R the integer
 * nearest q (ties away from zero), |q - R| <= |q| * 2^-52, or q = R (q an
 * integer, or x / y rounded to zero or overflowed), gives a zero with y's
 * sign.  So Mod(0.3, 0.1) = +0 (q = 2.9999999999999996).  The remainder is
 * exact; x + y is off by at most 0.5 ulp. */
VESK_API double vesk_scalar_Mod(double x, double y);

/* Raises a host diagnostic from a message identifier: makes a host string
 * from identifier (the caller's pointer, unchanged and unchecked), calls the
 * host function "message" on it, and raises the result with "error" for kind
 * 0 or "warning" for kind 1; any other kind only builds the message object.
 * Returns the integer result of the last host call it made. */
VESK_API int32_t vokTalvoErrMsg(const char *identifier, int32_t kind);

#ifdef __cplusplus
}
#endif

#endif /* VESK_H */
