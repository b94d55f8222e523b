// The invariants every input must satisfy, for every math export.
//
// Fed raw bit patterns (16 bytes: x then y, little-endian; shorter inputs are
// zero-padded) by libFuzzer or by the replay driver.  A broken invariant
// prints the input and the values in hex and aborts.
#include "invariants.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bits.h"
#include "linked_exports.h"  // vesk.h, its signatures held to the list of exports

namespace {

// These differ only in the sign bit, so the checks compare bit patterns; a test such as std::isnan
// could not tell them apart.
constexpr uint64_t kDefaultNaN = 0xFFF8000000000000, kCosNaN = 0x7FF8000000000000;
// With the sign masked off, patterns compare as integers in the order of their magnitudes, and
// every NaN sorts above infinity, 0x7FF0000000000000.
constexpr uint64_t kSign = 0x8000000000000000, kMag = 0x7FFFFFFFFFFFFFFF;

using vesk_test::bits;
using vesk_test::val;
bool is_nan(uint64_t b) { return (b & kMag) > 0x7FF0000000000000; }
bool is_inf(uint64_t b) { return (b & kMag) == 0x7FF0000000000000; }
// Sets the top fraction bit and keeps sign and payload: 0x7FF0000000000001 becomes
// 0x7FF8000000000001. Pass only NaNs, since an infinity would turn into one.
uint64_t quiet(uint64_t b) { return b | 0x0008000000000000; }

// Aborting makes libFuzzer keep the input as a crash, and ends a replay at its first failure.
// One-argument checks report y as 0.
[[noreturn]] void broken(const char* what, uint64_t x, uint64_t y, uint64_t got) {
  std::fprintf(stderr, "invariant broken: %s\n  x = 0x%016" PRIX64 ", y = 0x%016" PRIX64 ", result 0x%016" PRIX64 "\n", what,
               x, y, got);
  std::abort();
}

void expect(bool ok, const char* what, uint64_t x, uint64_t y, uint64_t got) {
  if (!ok) broken(what, x, y, got);
}

// A NaN result from non-NaN arguments is the default NaN.
void nan_is_default(uint64_t r, const char* what, uint64_t x, uint64_t y) {
  // Holds only if the caller has already ruled out NaN arguments; a NaN passed in may come back
  // with its own payload.
  expect(!is_nan(r) || r == kDefaultNaN, what, x, y, r);
}

void one_argument(uint64_t x) {
  const double xv = val(x);
  const bool nan = is_nan(x);
  {
    const uint64_t r = bits(vesk_scalar_Abs(xv));
    expect(r == (x & kMag), "Abs clears only the sign bit", x, 0, r);
  }
  {
    const uint64_t r = bits(vesk_scalar_Floor(xv));
    if (nan) {
      expect(r == x, "Floor returns a NaN unchanged", x, 0, r);
    } else {
      const double f = val(r);
      expect(f <= xv, "Floor is not above x", x, 0, r);
      expect(is_inf(r) || std::trunc(f) == f, "Floor is an integer", x, 0, r);
      // For x = -1.5, f = -2 passes because -1 > -1.5. The equality is needed for large values: at
      // 2^53, f + 1.0 rounds back to f.
      expect(f == xv || f + 1.0 > xv, "Floor is the largest integer not above x", x, 0, r);
      expect((r >> 63) == (x >> 63) || f == 0.0 || xv == 0.0, "Floor keeps the sign", x, 0, r);
      // -0.0 == 0.0, so the value comparisons above cannot see a lost sign; this one compares
      // bits.
      if (xv == 0.0) expect(r == x, "Floor keeps a zero's sign", x, 0, r);
    }
  }
  {
    const uint64_t r = bits(vesk_scalar_Sqrt(xv));
    // NaN is tested first because it fails both later comparisons and would reach the last branch.
    // The zero branch also takes -0, whose root must be +0 here, not the -0 of IEEE 754.
    if (nan) expect(r == quiet(x), "Sqrt of a NaN is that NaN made quiet", x, 0, r);
    else if (xv == 0.0) expect(r == 0, "Sqrt of a zero is +0", x, 0, r);
    else if (xv < 0.0) expect(r == kDefaultNaN, "Sqrt below zero is the default NaN", x, 0, r);
    else expect(!is_nan(r) && val(r) > 0.0, "Sqrt of a positive value is positive", x, 0, r);
  }
  {
    const uint64_t r = bits(vesk_scalar_Exp(xv));
    // Only the sign is tested, so underflow to +0 and overflow to +inf both pass.
    if (nan) expect(r == kDefaultNaN, "Exp of a NaN is the default NaN", x, 0, r);
    else expect(!is_nan(r) && (r >> 63) == 0, "Exp is a non-negative number", x, 0, r);
  }
  {
    const uint64_t r = bits(vesk_scalar_Log(xv));
    if (nan) expect(r == ((x >> 63) ? kDefaultNaN : x), "Log of a NaN: unchanged if positive, else default", x, 0, r);
    else if (xv == 0.0) expect(r == 0xFFF0000000000000, "Log of a zero is -inf", x, 0, r);
    else if (xv < 0.0) expect(r == kDefaultNaN, "Log below zero is the default NaN", x, 0, r);
    else expect(!is_nan(r), "Log of a positive value is a number", x, 0, r);
  }
  {
    const uint64_t r = bits(vesk_scalar_Atan(xv));
    // The bound is the pattern of pi/2, compared as an integer. The sign test covers zeros too, so
    // Atan(-0) must be -0.
    if (nan) expect(r == kDefaultNaN, "Atan of a NaN is the default NaN", x, 0, r);
    else expect(!is_nan(r) && (r & kMag) <= 0x3FF921FB54442D18 && ((r >> 63) == (x >> 63)),
                "Atan lies in [-pi/2, pi/2] with the sign of x", x, 0, r);
  }
  const bool trig_nan = nan || is_inf(x);
  uint64_t s = 0, c = 0;
  {
    s = bits(vesk_scalar_Sin(xv));
    if (trig_nan) expect(s == kDefaultNaN, "Sin of a NaN or infinity is the default NaN", x, 0, s);
    else expect(!is_nan(s) && (s & kMag) <= 0x3FF0000000000000, "Sin of a finite value lies in [-1, 1]", x, 0, s);
  }
  {
    c = bits(vesk_scalar_Cos(xv));
    if (trig_nan) expect(c == kCosNaN, "Cos of a NaN or infinity is 0x7FF8000000000000", x, 0, c);
    else expect(!is_nan(c) && (c & kMag) <= 0x3FF0000000000000, "Cos of a finite value lies in [-1, 1]", x, 0, c);
  }
  {
    // 1.5 is outside [-1, 1], so an output left unwritten cannot pass for a sine or cosine.
    double sv = 1.5, cv = 1.5, both = 1.5;
    vesk_scalar_SinCos(xv, &sv, &cv);
    expect(bits(sv) == s, "SinCos gives the sine of Sin", x, 0, bits(sv));
    expect(bits(cv) == c, "SinCos gives the cosine of Cos", x, 0, bits(cv));
    vesk_scalar_SinCos(xv, &both, &both);
    expect(bits(both) == bits(cv), "SinCos into one object leaves the cosine", x, 0, bits(both));
  }
}

bool is_fast_path_exponent(double y) { return y == 2.0 || y == 1.0 || y == 0.0 || y == -1.0; }

// The exponents 2, -1, 1 and 0 come before the general NaN rule because a NaN base gets its own
// result there. A NaN y equals none of them and falls through, so even Power(1, NaN) must be the
// default NaN.
void two_arguments(uint64_t x, uint64_t y) {
  const double xv = val(x), yv = val(y);
  {
    const uint64_t r = bits(vesk_scalar_Power(xv, yv));
    if (yv == 2.0 || yv == -1.0) {
      if (is_nan(x)) expect(r == quiet(x), "Power(NaN, 2 or -1) is that NaN made quiet", x, y, r);
    } else if (yv == 1.0) {
      expect(r == x, "Power(x, 1) is x, bit for bit", x, y, r);
    } else if (yv == 0.0) {
      expect(r == (is_nan(x) ? kDefaultNaN : 0x3FF0000000000000), "Power(x, 0) is 1, or the default NaN", x, y, r);
    } else if (is_nan(x) || is_nan(y)) {
      expect(r == kDefaultNaN, "Power with a NaN is the default NaN", x, y, r);
    } else if ((x & kMag) == 0x3FF0000000000000 && is_inf(y)) {
      expect(r == 0x3FF0000000000000, "Power(+-1, +-inf) is 1", x, y, r);
    }
    if (!is_nan(x) && !is_nan(y) && !is_fast_path_exponent(yv)) nan_is_default(r, "Power's NaN results are the default NaN", x, y);
    // The bases include +0 and +inf, so infinite results pass: Power(+0, -1) is +inf.
    if (!is_nan(x) && !is_nan(y) && !(x >> 63)) expect(!is_nan(r) && !(r >> 63), "Power of a non-negative base is non-negative", x, y, r);
  }
  {
    const uint64_t r = bits(vesk_scalar_Mod(xv, yv));
    // The zero divisor goes first, since it returns even a NaN or infinite x unchanged. With two
    // zeros y comes back, so Mod(+0, -0) is -0.
    if ((y & kMag) == 0) {
      expect(r == ((x & kMag) == 0 ? y : x), "Mod by a zero returns x (y when x is a zero)", x, y, r);
    } else if (is_nan(x) || is_inf(x) || is_nan(y)) {
      expect(r == kDefaultNaN, "Mod of a NaN or infinity, or by a NaN, is the default NaN", x, y, r);
    } else {
      expect(!is_nan(r), "Mod of finite by non-zero is a number", x, y, r);
      expect((r >> 63) == (y >> 63), "Mod carries y's sign (a zero too)", x, y, r);
      // Equality is allowed because x + y is rounded: for x = -2^-60 and y = 1 the sum rounds to
      // 1, which is y itself.
      expect(std::fabs(val(r)) <= std::fabs(yv), "Mod lies between zero and y", x, y, r);
      if (is_inf(y)) {
        // Zero x is handled first and takes y's sign; then Mod(1, +inf) is 1, while Mod(-1, +inf)
        // is +inf.
        const uint64_t want = (x & kMag) == 0 ? (y & kSign) : (x >> 63) == (y >> 63) ? x : y;
        expect(r == want, "Mod by an infinity: x with y's sign, else the infinity", x, y, r);
      }
    }
  }
}

}  // namespace

void vesk_check_invariants(const uint8_t* data, size_t size) {
  // Zero filling keeps short inputs defined: 8 bytes give y = +0, which exercises Power(x, 0) and
  // Mod by zero. Bytes past the sixteenth are ignored.
  uint8_t buf[16] = {};
  std::memcpy(buf, data, size < 16 ? size : 16);
  uint64_t x, y;
  std::memcpy(&x, buf, 8);
  std::memcpy(&y, buf + 8, 8);
  expect(bits(vesk_scalar_getPi()) == 0x400921FB54442D18, "getPi", 0, 0, bits(vesk_scalar_getPi()));
  one_argument(x);
  one_argument(y);
  two_arguments(x, y);
  // The swapped call lets each pattern serve as both base and exponent, and as both dividend and
  // divisor.
  two_arguments(y, x);
}
