// Shift-and-subtract remainder on word pairs: the significands are held as a
// 21-bit high part and a 32-bit low part, and the loop runs once per bit of
// the exponent gap, up to 2097 times.  Slow and plain on purpose.
#include "mod_reference.h"

#include <bit>
#include <cstdint>

namespace vesk_test {

namespace {

double from_words(uint32_t hi, uint32_t lo) {
  return std::bit_cast<double>((static_cast<uint64_t>(hi) << 32) | lo);
}

// Unbiased exponent, that of the normalised value for a subnormal.
int32_t exponent_of(int32_t h, int32_t ih, uint32_t l) {
  if ((static_cast<uint32_t>(h) & 0x7FF00000u) != 0) return (ih >> 20) - 1023;
  int32_t n;
  uint32_t i;
  if (ih != 0) {
    n = -1022;
    i = static_cast<uint32_t>(ih) << 11;
  } else {
    n = -1043;
    i = l;
  }
  while (static_cast<int32_t>(i) > 0) {
    i <<= 1;
    n -= 1;
  }
  return n;
}

// The 53-bit significand as (H, L), normalised for a subnormal.
void significand_of(int32_t h, int32_t ih, uint32_t l, int32_t n, int32_t* H, uint32_t* L) {
  if (n >= -1022) {
    *H = 0x00100000 | (h & 0x000FFFFF);
    *L = l;
    return;
  }
  const int32_t k = -1022 - n;
  if (k <= 31) {
    *H = static_cast<int32_t>((static_cast<uint32_t>(ih) << k) | (l >> (32 - k)));
    *L = l << k;
  } else {
    *H = static_cast<int32_t>(l << (k - 32));
    *L = 0;
  }
}

// (H, L) doubled: H + H + (L >> 31), L + L.
void twice(int32_t h, uint32_t l, int32_t* H, uint32_t* L) {
  *H = static_cast<int32_t>(static_cast<uint32_t>(h) + static_cast<uint32_t>(h) + (l >> 31));
  *L = l + l;
}

}  // namespace

double reference_mod_remainder(double x, double y) {
  const uint64_t bx = std::bit_cast<uint64_t>(x);
  const uint64_t by = std::bit_cast<uint64_t>(y);
  const int32_t hx = static_cast<int32_t>(static_cast<uint32_t>(bx >> 32));
  const int32_t hy = static_cast<int32_t>(static_cast<uint32_t>(by >> 32));
  const uint32_t lx = static_cast<uint32_t>(bx);
  const uint32_t ly = static_cast<uint32_t>(by);
  const int32_t ix = hx & 0x7FFFFFFF;
  const int32_t iy = hy & 0x7FFFFFFF;
  const uint32_t sx = static_cast<uint32_t>(hx) & 0x80000000u;
  const uint32_t sy = static_cast<uint32_t>(hy) & 0x80000000u;
  const double zero_y = from_words(sy, 0);

  if ((static_cast<uint32_t>(iy) | ly) == 0) return (static_cast<uint32_t>(ix) | lx) == 0 ? y : x;
  if (ix > 0x7FEFFFFF || y != y) return std::bit_cast<double>(uint64_t{0xFFF8000000000000});
  if (ix < iy || (ix == iy && lx < ly)) {
    if (sx == sy) return x;
    if ((static_cast<uint32_t>(ix) | lx) != 0) return x + y;
    return zero_y;
  }
  if (ix == iy && lx == ly) return zero_y;

  const int32_t nx = exponent_of(hx, ix, lx);
  int32_t ny = exponent_of(hy, iy, ly);
  int32_t HX, HY, HZ;
  uint32_t LX, LY, LZ;
  significand_of(hx, ix, lx, nx, &HX, &LX);
  significand_of(hy, iy, ly, ny, &HY, &LY);

  for (int32_t n = nx - ny;; --n) {
    HZ = static_cast<int32_t>(static_cast<uint32_t>(HX) - static_cast<uint32_t>(HY) - (LX < LY ? 1u : 0u));
    LZ = LX - LY;
    if (n == 0) break;
    if (HZ < 0) {
      twice(HX, LX, &HX, &LX);
    } else {
      if (HZ == 0 && LZ == 0) return zero_y;
      twice(HZ, LZ, &HX, &LX);
    }
  }
  if (HZ >= 0) {
    HX = HZ;
    LX = LZ;
  }
  if (HX == 0 && LX == 0) return zero_y;
  while (HX < 0x00100000) {
    twice(HX, LX, &HX, &LX);
    ny -= 1;
  }

  double r;
  if (ny >= -1022) {
    r = from_words((static_cast<uint32_t>(HX) - 0x00100000u) | sx | (static_cast<uint32_t>(ny + 1023) << 20), LX);
  } else {
    const int32_t k = -1022 - ny;
    const uint32_t H = static_cast<uint32_t>(HX);
    if (k <= 20) {
      r = from_words((H >> k) | sx, (LX >> k) | (H << (32 - k)));
    } else if (k <= 31) {
      r = from_words(sx, (H << (32 - k)) | (LX >> k));
    } else {
      r = from_words(sx, H >> (k - 32));
    }
  }
  return sx != sy ? r + y : r;
}

}  // namespace vesk_test
