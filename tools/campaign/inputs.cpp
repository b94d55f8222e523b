#include "inputs.h"

#include <mpfr.h>

#include <bit>
#include <cmath>
#include <iterator>

#include "bits.h"

namespace vesk_campaign {

namespace {

// Drawn inputs per range are the base count times these.
constexpr uint64_t kQuickScale = 32, kLongScale = 1000;

constexpr uint64_t kSign = 0x8000000000000000;
constexpr uint64_t kMag = 0x7FFFFFFFFFFFFFFF;

using vesk_test::bits;
using vesk_test::val;

// Every special class, both signs: zeros, subnormals, the normal extremes,
// infinities, quiet and signalling NaNs with payloads, and a few plain values.
std::vector<uint64_t> specials() {
  const uint64_t mags[] = {
      0x0000000000000000, 0x0000000000000001, 0x0000000000000002, 0x0000000000000003,
      0x00000000FFFFFFFF, 0x0008000000000000, 0x000FFFFFFFFFFFFF, 0x0010000000000000,
      0x0010000000000001, 0x3CB0000000000000, 0x3FE0000000000000, 0x3FEFFFFFFFFFFFFF,
      0x3FF0000000000000, 0x3FF0000000000001, 0x3FF8000000000000, 0x4000000000000000,
      0x4008000000000000, 0x4005BF0A8B145769, 0x400921FB54442D18, 0x3FF921FB54442D18,
      0x3FB999999999999A, 0x3FD3333333333333, 0x4024000000000000, 0x4330000000000000,
      0x4340000000000000, 0x7FE0000000000000, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000,
      0x7FF8000000000000, 0x7FF8000000000123, 0x7FFC000000000001, 0x7FFFFFFFFFFFFFFF,
      0x7FF0000000000001, 0x7FF4000000000000, 0x7FF7FFFFFFFFFFFF, 0x7FF0000100000000,
      0x7FF0000080000000};
  std::vector<uint64_t> v;
  for (uint64_t m : mags) {
    v.push_back(m);
    v.push_back(m | kSign);
  }
  return v;
}

// A value with a random fraction in the binade of biased exponent e.
uint64_t in_binade(Rng& r, uint64_t e, bool negative) {
  return (negative ? kSign : 0) | (e << 52) | (r() & 0x000FFFFFFFFFFFFF);
}

uint64_t any_binade(Rng& r, int lo, int hi) {  // biased exponents lo..hi
  const uint64_t e = static_cast<uint64_t>(lo) + r() % static_cast<uint64_t>(hi - lo + 1);
  return in_binade(r, e, (r() & 1) != 0);
}

// A uniform double in [a, b): the 64 random bits scaled to [0, 1) (rounded,
// and kept below 1), then a + u (b - a) as u (b - a) + a.  These are the draws
// of libstdc++'s uniform_real_distribution<double> over a 64-bit engine, bit
// for bit, written out so that they do not depend on the C++ library and do
// not evaluate a long double logarithm per draw, as that code does when Clang
// builds it (a quad-precision software routine on aarch64).
double uniform(Rng& r, double a, double b) {
  double u = static_cast<double>(r()) * 0x1p-64;
  if (u >= 1.0) u = 0x1.fffffffffffffp-1;  // the largest double below 1
  return (u * (b - a)) + a;
}

// Consecutive doubles around each threshold: [t - k, t + k] in bit-pattern
// order of the magnitude, with both signs.
Batch dense(const std::vector<uint64_t>& thresholds, int64_t k) {
  Batch b;
  for (uint64_t t : thresholds)
    for (uint64_t s : {uint64_t{0}, kSign})
      for (int64_t d = -k; d <= k; ++d) {
        const int64_t m = static_cast<int64_t>(t & kMag) + d;
        if (m < 0 || m > static_cast<int64_t>(0x7FF0000000000000)) continue;
        b.add(static_cast<uint64_t>(m) | s);
      }
  return b;
}

// Doubles closest to multiples of pi/2: for each binade of |x| from 1 up,
// the best approximations m*2^(E-52) of multiples of pi/2 from the continued
// fraction of 2^(E-52)*2/pi, their multiples inside the binade and their
// neighbours; and the nearest doubles to k*pi/2 for k = 1 .. kmax.
std::vector<uint64_t> near_half_pi_multiples(int kmax) {
  std::vector<uint64_t> out;
  mpfr_t two_over_pi, a, t, one;
  mpfr_inits2(1400, two_over_pi, a, t, one, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(t, MPFR_RNDN);
  mpfr_ui_div(two_over_pi, 2, t, MPFR_RNDN);
  mpfr_set_ui(one, 1, MPFR_RNDN);
  const unsigned __int128 lo = static_cast<unsigned __int128>(1) << 52, hi = lo << 1;
  for (int E = 0; E <= 1023; ++E) {
    // alpha = frac(2^(E-52) * 2/pi)
    mpfr_mul_2si(a, two_over_pi, E - 52, MPFR_RNDN);
    mpfr_frac(a, a, MPFR_RNDN);
    unsigned __int128 q_prev = 1, q = 0;  // q_{-2} = 1, q_{-1} = 0
    std::vector<unsigned __int128> qs;
    for (int it = 0; it < 200 && mpfr_sgn(a) != 0; ++it) {
      mpfr_ui_div(a, 1, a, MPFR_RNDN);
      mpfr_floor(t, a);
      const unsigned long ak = mpfr_get_ui(t, MPFR_RNDZ);
      mpfr_sub(a, a, t, MPFR_RNDN);
      const unsigned __int128 qn = static_cast<unsigned __int128>(ak) * q + q_prev;
      if (qn >= hi || ak == ~0ul) break;
      q_prev = q;
      q = qn;
      qs.push_back(q);
    }
    const size_t keep = qs.size() < 4 ? qs.size() : 4;
    for (size_t i = qs.size() - keep; i < qs.size(); ++i) {
      const unsigned __int128 qk = qs[i];
      if (qk == 0) continue;
      const unsigned __int128 first = qk >= lo ? 1 : (lo + qk - 1) / qk;
      for (unsigned __int128 mult = first; mult < first + 3; ++mult) {
        const unsigned __int128 m = qk * mult;
        if (m < lo || m >= hi) continue;
        for (int d = -2; d <= 2; ++d) {
          const uint64_t mm = static_cast<uint64_t>(m) + static_cast<uint64_t>(static_cast<int64_t>(d));
          if (mm < static_cast<uint64_t>(lo) || mm >= static_cast<uint64_t>(hi)) continue;
          const double x = std::ldexp(static_cast<double>(mm), E - 52);  // exact
          out.push_back(bits(x));
          out.push_back(bits(x) | kSign);
        }
      }
    }
  }
  mpfr_const_pi(t, MPFR_RNDN);
  for (int k = 1; k <= kmax; ++k) {
    mpfr_mul_ui(a, t, static_cast<unsigned long>(k), MPFR_RNDN);
    mpfr_div_2ui(a, a, 1, MPFR_RNDN);
    const uint64_t b = bits(mpfr_get_d(a, MPFR_RNDN));
    for (int d = -2; d <= 2; ++d) {
      out.push_back(b + static_cast<uint64_t>(static_cast<int64_t>(d)));
      out.push_back((b + static_cast<uint64_t>(static_cast<int64_t>(d))) | kSign);
    }
  }
  mpfr_clears(two_over_pi, a, t, one, static_cast<mpfr_ptr>(nullptr));
  return out;
}

// Inputs on which a single step of the evaluation decides the last bit, so
// that the smallest faults show on them: a dropped stage of the reduction, the
// last bit of one coefficient.  Seeded inputs meet such a case about once in
// 10^6 to 10^8, too seldom for the quick run.
//
// The doubles nearest n pi/2 (or one ulp from it), 41609 <= n <= 2^20, whose
// sine or cosine changes when the medium reduction stops after its second
// stage: every n from 2 to 2^20 was tried, with MPFR for n pi/2.  (Below
// 2^20 the quick run's own near multiples stop at n = 20000.)
constexpr uint64_t kReductionThirdStage[] = {
    0x40EFE9E875A67A0B, 0x40F65A1DD290660F, 0x40F6D9BE62D85044, 0x40FFE9E875A67A0B,
    0x4100DEC1DA5FA53F, 0x410193E3C2B5F498, 0x41041FDE4B8AF12E, 0x41049DECBC1D9720,
    0x4105E4F1E5570A37, 0x41065A1DD290660F, 0x4106D9BE62D85044, 0x410B16EB242B3DF5,
    0x410BF9B3C6059D24, 0x410D883191F6B21B, 0x410DF4DF83C414EA, 0x410FE9E875A67A0B,
    0x41103312F8C7C488, 0x4110DEC1DA5FA53F, 0x411106FBFE65C55D, 0x411193E3C2B5F498,
    0x4112CC0F9831DE68, 0x41139C6FD67805A7, 0x4113AE996517EAEC, 0x41141FDE4B8AF12E,
    0x41149DECBC1D9720, 0x4115E4F1E5570A37, 0x41165A1DD290660F, 0x4116D9BE62D85044,
    0x411738C098B01CFD, 0x41181B4A65962983, 0x4118CF57D81FD9ED, 0x4118E092A3EC1EAA,
    0x41193C05C9ED3CBC, 0x4119CCEDB6FF15D0, 0x411AACF6A15C3D8A, 0x411B16EB242B3DF5,
    0x411B5B6B82F02AC7, 0x411BF9B3C6059D24, 0x411D883191F6B21B, 0x411DF4DF83C414EA,
    0x411F03B676EE6A9B, 0x411FE9E875A67A0B, 0x41203312F8C7C488, 0x4120DEC1DA5FA53F,
    0x412106FBFE65C55D, 0x412193E3C2B5F498, 0x41223D98D86BD573, 0x4122CC0F9831DE68,
    0x41232DCE6147780D, 0x41239C6FD67805A7, 0x4123AE996517EAEC, 0x41241FDE4B8AF12E,
    0x412421EAF0E9703D, 0x41249DECBC1D9720, 0x4124FB46D48435DB, 0x4125E4F1E5570A37,
    0x41261D9458908D58, 0x41265A1DD290660F, 0x4126A86C5342D2FA, 0x4126D9BE62D85044,
    0x412738C098B01CFD, 0x4127C65526A02F8C, 0x41280168C72582CD, 0x41281B4A65962983,
    0x4128B690F7FAA737, 0x4128CF57D81FD9ED, 0x4128E092A3EC1EAA, 0x41293C05C9ED3CBC,
    0x4129CCEDB6FF15D0, 0x412A5268D1708066, 0x412A6D03CA7EB492, 0x412A9ADCC7F96CF0,
    0x412AACF6A15C3D8A, 0x412ABD6B818D4AAE, 0x412B16EB242B3DF5, 0x412B200FA0B84542,
    0x412B5B6B82F02AC7, 0x412B61D6907ECFB0, 0x412BF9B3C6059D24, 0x412C480246B80A0F,
    0x412D883191F6B21B, 0x412DF4DF83C414EA, 0x412DF72AFE16E6A4, 0x412E686FE489ECE6,
    0x412E6FC0482DF2BD, 0x412E83D3ED72C333, 0x412ED9B4CAFCF327, 0x412F03B676EE6A9B,
    0x412FE9E875A67A0B, 0x41302F565B598D25, 0x41303312F8C7C488, 0x41304F6432648619,
    0x4130DEC1DA5FA53F, 0x413106FBFE65C55D, 0x413169F35E214714, 0x413193E3C2B5F498,
    0x4131D6590E3C179F, 0x41323D98D86BD573, 0x4132CC0F9831DE68, 0x4132ED045771ED8D,
    0x41332DCE6147780D, 0x41339C6FD67805A7, 0x4133AE996517EAEC, 0x4133C39A3B10A6A5,
    0x41341FDE4B8AF12E, 0x413421EAF0E9703D, 0x41344BDB557E1DC1, 0x41349DECBC1D9720,
    0x4134B695C3E855C5, 0x4134FB46D48435DB, 0x41353A1D5AF69590, 0x413548BAFDFF36B6,
    0x4135E4F1E5570A37, 0x4135F2A257ABC019, 0x4135F3264A133A7F, 0x41361D9458908D58,
    0x41362B44CAE5433B, 0x41365A1DD290660F, 0x4136A031E32A4C68, 0x4136A86C5342D2FA,
    0x4136AA3BB5CCB4A3, 0x4136CC822DAE001D, 0x4136D9BE62D85044, 0x41370DCE97CB4FBF,
    0x41372DC34CDAF46E, 0x413738C098B01CFD, 0x413739301F7B62EC, 0x413775EF01B14EB4,
    0x41378663E1E25BD8, 0x4137C65526A02F8C, 0x41380168C72582CD, 0x41381B4A65962983,
    0x413868604FA2AE5D, 0x4138B690F7FAA737, 0x4138CF57D81FD9ED, 0x4138E092A3EC1EAA,
};

// Inputs whose result changes with the last bit of one coefficient: exp's P2,
// log's Lg5, the log2 series' L2 (the first ten pairs) and the exp2 core's P2
// (the last ten), atan's A5.  Found by comparing the library with a build
// that has that one bit flipped, over seeded inputs: 4 10^8 for exp on
// [-745, 710] and for pow with x in [0.1, 10] and y in [-50, 50], 10^9 for log
// on [0.5, 2] (the one input found) and for atan on [-3, 3].
constexpr uint64_t kExpLastBit[] = {
    0x4035B4782FB6DA00, 0xC080525A2CC386BC, 0x4073B0B07EC70FC5, 0x404B93C811BD2850,
    0xC052C9D95718BDD8, 0x4074215401F8D898, 0xC0559372384A7C88, 0x408522414891929F,
    0xC084CDCB929701EC, 0x40692AED40DB1140,
};

constexpr uint64_t kLogLastBit[] = {
    0x3FF68A33CF5CB7E3,
};

constexpr uint64_t kAtanLastBit[] = {
    0xC00412B246F0BCC4, 0x3FDBDC724D6CC7A2, 0x4004529DE7DA74E0, 0x3FD9C9A53A308490,
    0x40042B93898A3307, 0xBFDA662DFB7032DD, 0xBFDA5FF93888C2B6, 0x3FD92368922806C2,
    0x3FD8F51DEC12CB91, 0x3FDB8ED39EA0F055,
};

constexpr uint64_t kPowLastBit[][2] = {
    {0x4023EA8CB7FA1CC6, 0x4045771080312226}, {0x40237ECE91D61651, 0x4043BF229AF121F4},
    {0x4023C48CF177B49B, 0xC048B3C632FC6CBF}, {0x400321EA26CC69AE, 0xC04051E358956F0A},
    {0x4023FEC56AB711EB, 0xC0487E084042AC56}, {0x40138366C0B6868F, 0x40475947681FA56C},
    {0x4023A9A3DA4B34BF, 0x403E4DEC34314F40}, {0x4002FB9DAD0EDB62, 0xC045FE8577902A9C},
    {0x40021A944C56C8D6, 0x403ADBEA60CFBCB0}, {0x4013D4518907BA4D, 0xC047BCAE7A5AFA09},
    {0x4009DD3C7BB3A0FC, 0xC0448D01D232C248}, {0x40110A0CD44925EB, 0x40105C3B2AA054E0},
    {0x400BC3884B722C2C, 0x3FEA00819A4E0440}, {0x4004EA8B8B2B7391, 0xC041D6E923C227DE},
    {0x3FD3923613450856, 0x402B75B39FB5EF2C}, {0x3FD55149F670CB75, 0x4042B580651AD428},
    {0x401FF5FCA4128B24, 0x402057257D226E4C}, {0x40106C5C67138925, 0xC035DD4EF75712C4},
    {0x402132C1833130AD, 0xC02A21852939B26C}, {0x401E5DA6722EBF71, 0xC0407D7325005A43},
};

Batch of_list(const uint64_t* xs, size_t n, bool both_signs) {
  Batch b;
  for (size_t i = 0; i < n; ++i) {
    b.add(xs[i]);
    if (both_signs) b.add(xs[i] ^ kSign);
  }
  return b;
}

Range fixed(std::string name, Batch b) {
  Range r;
  r.name = std::move(name);
  r.fixed = std::move(b);
  return r;
}

Range drawn(std::string name, uint64_t count, std::function<void(Rng&, size_t, Batch&)> f) {
  Range r;
  r.name = std::move(name);
  r.count = count;
  r.draw = std::move(f);
  return r;
}

Range sweep() {
  Range r;
  r.name = "float32 sweep";
  r.count = uint64_t{1} << 32;
  r.float32 = true;
  return r;
}

// Ranges every one-argument function gets: special values, uniform bit
// patterns, and every binade of both signs (subnormals, infinities and NaNs
// included).
void common_one_arg(std::vector<Range>& rs, uint64_t scale) {
  Batch s;
  for (uint64_t x : specials()) s.add(x);
  rs.push_back(fixed("special values", std::move(s)));
  rs.push_back(drawn("random bits", 20000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) b.add(r());
  }));
  rs.push_back(drawn("every binade", 4096 * 20 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) b.add(any_binade(r, 0, 2047));
  }));
}

// Draws values uniformly in [a, b] with a random sign flip when signed.
std::function<void(Rng&, size_t, Batch&)> uniform_in(double a, double b) {
  return [a, b](Rng& r, size_t n, Batch& out) {
    for (size_t i = 0; i < n; ++i) out.add(bits(uniform(r, a, b)));
  };
}

// Magnitudes log-uniform over the biased exponents lo..hi, random sign.
std::function<void(Rng&, size_t, Batch&)> binades(int lo, int hi) {
  return [lo, hi](Rng& r, size_t n, Batch& out) {
    for (size_t i = 0; i < n; ++i) out.add(any_binade(r, lo, hi));
  };
}

// Exponents for the power function: mostly moderate, some integers, some huge.
uint64_t pow_y(Rng& r) {
  switch (r() % 6) {
    case 0: return bits(uniform(r, -40.0, 40.0));
    case 1: return bits(static_cast<double>(static_cast<int64_t>(r() % 2001) - 1000));
    case 2: {  // integers of every size, odd or even
      const int k = static_cast<int>(r() % 63);
      const double m = std::ldexp(static_cast<double>(r() >> 11), k - 53);
      return bits(std::floor(m)) | ((r() & 1) ? kSign : 0);
    }
    case 3: return any_binade(r, 1023 - 60, 1023 + 70);
    case 4: return any_binade(r, 0, 2046);
    default: return r();
  }
}

uint64_t pow_x(Rng& r) {
  switch (r() % 5) {
    case 0: return any_binade(r, 1023 - 30, 1023 + 30);
    case 1: return any_binade(r, 0, 2046);
    case 2: {
      const uint64_t m = bits(uniform(r, 0.0, 4.0));
      return m | ((r() & 1) ? kSign : 0);
    }
    case 3: {
      const uint64_t m = 0x3FF0000000000000 + (r() % 4096) - 2048;
      return m | ((r() & 1) ? kSign : 0);
    }
    default: return r();
  }
}

// Ranges both two-argument functions get: every pair of special values and
// uniform bit patterns.
void common_two_arg(std::vector<Range>& rs, uint64_t scale) {
  Batch s;
  const auto sp = specials();
  for (uint64_t x : sp)
    for (uint64_t y : sp) s.add(x, y);
  rs.push_back(fixed("special pairs", std::move(s)));
  rs.push_back(drawn("random bits", 10000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = r();
      b.add(r(), y);
    }
  }));
}

std::vector<Range> pow_ranges(bool long_mode) {
  const uint64_t scale = long_mode ? kLongScale * 5 / 4 : kQuickScale;
  std::vector<Range> rs;
  common_two_arg(rs, scale);
  rs.push_back(drawn("mixed bases and exponents", 60000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = pow_y(r);
      b.add(pow_x(r), y);
    }
  }));
  rs.push_back(drawn("fast-path exponents", 5000 * scale, [sp = specials()](Rng& r, size_t n, Batch& b) {
    const double ys[] = {2.0, 1.0, 0.0, -0.0, -1.0, 0.5, -0.5, 3.0};
    for (size_t i = 0; i < n; ++i) {
      const uint64_t x = (r() & 3) == 0 ? sp[r() % sp.size()] : pow_x(r);
      b.add(x, bits(ys[r() % 8]));
    }
  }));
  rs.push_back(drawn("negative bases, integer exponents", 20000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t x = any_binade(r, 1023 - 40, 1023 + 40) | kSign;
      const double lx = std::fabs(std::log2(std::fabs(val(x))));
      const double ymax = lx > 1e-3 ? 1100.0 / lx : 1e6;
      const double y = std::floor(uniform(r, -ymax, ymax));
      b.add(x, bits(y));
    }
  }));
  // x^y near 2^1024, 2^-1022 and 2^-1075: the overflow and underflow
  // decisions and subnormal results.
  rs.push_back(drawn("results near overflow, underflow, subnormal", 40000 * scale,
                     [](Rng& r, size_t n, Batch& b) {
                       for (size_t i = 0; i < n; ++i) {
                         uint64_t x = any_binade(r, 1, 2046) & kMag;
                         const double l2 = std::log2(val(x));
                         if (std::fabs(l2) < 1e-9) continue;
                         const double zs[] = {uniform(r, 1018.0, 1026.0), uniform(r, -1080.0, -1018.0),
                                              uniform(r, -1076.0, -1073.0)};
                         double y = zs[r() % 3] / l2;
                         if ((r() & 3) == 0) {  // negative base with an integer exponent
                           y = std::round(y);
                           x |= kSign;
                         }
                         b.add(x, bits(y));
                       }
                     }));
  // Exact powers of two at the ends of the range: z = y log2 x is exactly
  // 1024, -1074, -1075 or just inside.
  Batch p2;
  for (int k = 1; k <= 16; ++k)
    for (double z : {1024.0, 1023.0, -1022.0, -1074.0, -1075.0, -1074.5, -1022.5, 1023.9999999999999})
      for (int s : {1, -1}) {
        const double x = std::ldexp(1.0, s * k);
        const double y = z / (s * k);
        p2.add(bits(x), bits(y));
        p2.add(bits(-x), bits(y));
        p2.add(bits(x), bits(y) + 1);
        p2.add(bits(x), bits(y) - 1);
      }
  rs.push_back(fixed("powers of two at the range ends", std::move(p2)));
  rs.push_back(drawn("bases near 1, huge exponents", 20000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t a = r();
      const uint64_t k = r() % 34;
      const int64_t d = static_cast<int64_t>(a % (uint64_t{1} << k)) * ((r() & 1) ? 1 : -1);
      uint64_t x = static_cast<uint64_t>(static_cast<int64_t>(0x3FF0000000000000) + d);
      uint64_t y = any_binade(r, 1023 + 20, 1023 + 70);
      if ((r() & 3) == 0) {  // odd integer exponents keep a negative base's sign
        const double yi = std::floor(val(y));
        y = bits(std::fmod(yi, 2.0) == 0.0 ? yi + 1.0 : yi);
        x |= kSign;
      }
      b.add(x, y);
    }
  }));
  // Thresholds on y (2^31, 2^64, 2^53, the fast paths) with random bases, and
  // on x (the interval edges of the logarithm, the near-1 window) with random
  // exponents.
  const std::vector<uint64_t> ty = {0x41E0000000000000, 0x41E0000100000000, 0x43F0000000000000,
                                    0x43F0000100000000, 0x4340000000000000, 0x4330000000000000,
                                    0x4140000000000000, 0x4130000000000000,
                                    0x3FF0000000000000, 0x3FE0000000000000, 0x4000000000000000};
  const std::vector<uint64_t> tx = {0x3FEFFFFF00000000, 0x3FF0000000000000, 0x3FF0000100000000,
                                    0x3FF3988E00000000, 0x3FF3988F00000000, 0x3FFBB67900000000,
                                    0x3FFBB67A00000000, 0x0010000000000000};
  const int64_t k = long_mode ? 20000 : 300;
  Batch dy = dense(ty, k), dx = dense(tx, k);
  rs.push_back(drawn("exponent thresholds", dy.size(), [dy](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = dy.xs[r() % dy.size()];
      b.add(pow_x(r), y);
    }
  }));
  rs.push_back(drawn("base thresholds", dx.size(), [dx](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = pow_y(r);
      b.add(dx.xs[r() % dx.size()], y);
    }
  }));
  // (after the drawn ranges, whose seeds depend on their place)
  Batch last_bit;
  for (const auto& xy : kPowLastBit) last_bit.add(xy[0], xy[1]);
  rs.push_back(fixed("last bit on one step", std::move(last_bit)));
  return rs;
}

uint64_t with_sign(Rng& r, uint64_t m) { return (m & kMag) | ((r() & 1) ? kSign : 0); }

std::vector<Range> mod_ranges(bool long_mode) {
  const uint64_t scale = long_mode ? kLongScale : kQuickScale;
  std::vector<Range> rs;
  common_two_arg(rs, scale);
  // Every pair of binades: exponent differences from -2046 to 2046.
  rs.push_back(drawn("any two binades", 20000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = any_binade(r, 0, 2046);
      b.add(any_binade(r, 0, 2046), y);
    }
  }));
  rs.push_back(drawn("close exponents", 20000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const int ex = 1 + static_cast<int>(r() % 2046);
      const int ey = std::max(0, ex - static_cast<int>(r() % 64));
      const uint64_t y = in_binade(r, static_cast<uint64_t>(ey), r() & 1);
      b.add(in_binade(r, static_cast<uint64_t>(ex), r() & 1), y);
    }
  }));
  // x within a few units of k*y: the snapping step decides these.
  rs.push_back(drawn("near multiples of a non-integer divisor", 40000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const double y = (r() & 1) ? uniform(r, 0.001, 10.0) : val(any_binade(r, 1023 - 40, 1023 + 60) & kMag);
      const int e = static_cast<int>(r() % 60) - 52;
      const double k = std::floor(std::ldexp(static_cast<double>(r() >> 11), e)) + 1.0;
      const uint64_t x = bits(k * y) + static_cast<uint64_t>(static_cast<int64_t>(r() % 9) - 4);
      const uint64_t sy = with_sign(r, bits(y));
      b.add(with_sign(r, x), sy);
    }
  }));
  rs.push_back(drawn("the decimal fractions", 5000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const double y = static_cast<double>(1 + r() % 999) / 1000.0;
      const double x = static_cast<double>(r() % 100000) / 1000.0;
      const uint64_t sy = with_sign(r, bits(y));
      b.add(with_sign(r, bits(x)), sy);
    }
  }));
  rs.push_back(drawn("integer divisors", 10000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const int e = static_cast<int>(r() % 80) - 53;
      const double y = std::floor(std::ldexp(static_cast<double>(r() >> 11), e)) + 1.0;
      const uint64_t sy = with_sign(r, bits(y));
      b.add(any_binade(r, 1, 2046), sy);
    }
  }));
  rs.push_back(drawn("subnormal operands", 10000 * scale, [](Rng& r, size_t n, Batch& b) {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t y = any_binade(r, 0, 2);
      b.add(any_binade(r, 0, 3), y);
    }
  }));
  return rs;
}

}  // namespace

void float32_block(uint64_t first, uint64_t n, Batch& out) {
  for (uint64_t u = first; u < first + n; ++u) {
    const uint32_t f = static_cast<uint32_t>(u);
    const uint64_t sign = static_cast<uint64_t>(f >> 31) << 63;
    if ((f & 0x7FFFFFFF) > 0x7F800000) {  // NaN: keep quiet bit and payload
      out.add(sign | 0x7FF0000000000000 | (static_cast<uint64_t>(f & 0x007FFFFF) << 29));
    } else {
      out.add(bits(static_cast<double>(std::bit_cast<float>(f))));
    }
  }
}

std::vector<Range> ranges_for(const std::string& fn, bool long_mode) {
  if (fn == "pow") return pow_ranges(long_mode);
  if (fn == "mod") return mod_ranges(long_mode);
  std::vector<Range> rs;
  if (fn == "pi") return rs;
  const uint64_t scale = long_mode ? kLongScale : kQuickScale;
  const int64_t k = long_mode ? 200000 : 2000;
  common_one_arg(rs, scale);
  if (fn == "exp") {
    rs.push_back(fixed("thresholds",
                       dense({0x3E30000000000000, 0x3FD62E4300000000, 0x3FF0A2B200000000, 0x40862E4200000000,
                              0x40862E42FEFA39EF, 0xC0874910D52D3051, 0xC086232BDD7ABCD2, 0xC086240000000000,
                              0xC08625AA9A2F5E8A, 0xC086200000000000},
                             k)));
    rs.push_back(drawn("finite results", 30000 * scale, uniform_in(-746.0, 710.0)));
    rs.push_back(drawn("subnormal results", 30000 * scale, uniform_in(-745.2, -708.3)));
    rs.push_back(drawn("near overflow", 10000 * scale, uniform_in(709.0, 709.8)));
    rs.push_back(drawn("small arguments", 10000 * scale, binades(1023 - 40, 1023)));
  } else if (fn == "log") {
    // The significand tests (near 1, the sqrt(2) split, the hfsq window)
    // look at the top fraction bits only, so they recur in every binade.
    std::vector<uint64_t> t = {0x0010000000000000, 0x7FEFFFFFFFFFFFFF};
    for (uint64_t e : {0x001ull, 0x3FEull, 0x3FFull, 0x400ull, 0x433ull, 0x7FEull})
      for (uint64_t m : {0x0000000000000ull, 0x0000300000000ull, 0xFFFFE00000000ull, 0x6A09C00000000ull,
                         0x6147A00000000ull, 0x6B85100000000ull, 0x6B85200000000ull})
        t.push_back((e << 52) | m);
    rs.push_back(fixed("thresholds", dense(t, long_mode ? k / 4 : k / 2)));
    rs.push_back(drawn("positive, every binade", 40000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) b.add(any_binade(r, 0, 2046) & kMag);
    }));
    rs.push_back(drawn("near 1", 30000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) {
        const int e = -static_cast<int>(r() % 50);
        b.add(bits(1.0 + std::ldexp(uniform(r, -1.0, 1.0), e)));
      }
    }));
    rs.push_back(drawn("subnormals", 10000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) {
        const uint64_t m = r();
        b.add(m & (0x000FFFFFFFFFFFFF >> (r() % 52)));
      }
    }));
  } else if (fn == "sin" || fn == "cos" || fn == "sincos") {
    std::vector<uint64_t> t = {0x3E40000000000000, 0x3FD3333300000000, 0x3FE9000000000000,
                               0x3FE9000100000000, 0x3FE921FC00000000, 0x4002D97C00000000,
                               0x413921FC00000000, 0x7FEFFFFFFFFFFFFF};
    for (uint64_t h : {0x3FF921FBull, 0x400921FBull, 0x4012D97Cull, 0x401921FBull, 0x401F6A7Aull,
                       0x4022D97Cull, 0x4025FDBBull, 0x402921FBull, 0x40378FDBull, 0x404858EBull})
      t.push_back(h << 32);
    rs.push_back(fixed("thresholds", dense(t, long_mode ? 50000 : 600)));
    Batch h;
    for (uint64_t x : near_half_pi_multiples(long_mode ? 2000000 : 20000)) h.add(x);
    rs.push_back(fixed("near multiples of pi/2", std::move(h)));
    rs.push_back(drawn("|x| < 8", 30000 * scale, uniform_in(-8.0, 8.0)));
    rs.push_back(drawn("medium range", 30000 * scale, uniform_in(-1647100.0, 1647100.0)));
    rs.push_back(drawn("huge range", 30000 * scale, binades(1023 + 20, 2046)));
    // |x| or a reduced argument in the cosine kernel's window (high word
    // 0x3FE90000): the argument itself, or that plus a multiple of pi/2 in the
    // small and medium ranges.
    rs.push_back(drawn("cosine kernel window", 5000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) {
        const uint64_t w = 0x3FE9000000000000 + (r() & 0xFFFFFFFF);
        if (r() & 1) {
          b.add(with_sign(r, w));
        } else {
          const uint64_t a = r();
          const double m = static_cast<double>(1 + a % (uint64_t{1} << (r() % 21)));
          const double sgn = (r() & 1) ? 1.0 : -1.0;
          b.add(with_sign(r, bits(m * 1.5707963267948966 + sgn * val(w))));
        }
      }
    }));
  } else if (fn == "atan") {
    rs.push_back(fixed("thresholds", dense({0x3E20000000000000, 0x3FDC000000000000, 0x3FE6000000000000,
                                            0x3FF3000000000000, 0x4003800000000000, 0x4410000000000000,
                                            0x3FE0000000000000, 0x3FF0000000000000, 0x3FF8000000000000},
                                           k)));
    rs.push_back(drawn("|x| < 3", 40000 * scale, uniform_in(-3.0, 3.0)));
    rs.push_back(drawn("2^-30 to 2^70", 40000 * scale, binades(1023 - 30, 1023 + 70)));
  } else if (fn == "floor") {
    std::vector<uint64_t> t = {0x41DFFFFFFFC00000, 0x41E0000000000000, 0x41EFFFFFFFE00000, 0x3FE0000000000000};
    for (int e = 0; e <= 53; ++e) t.push_back(static_cast<uint64_t>(1023 + e) << 52);
    rs.push_back(fixed("thresholds", dense(t, long_mode ? 20000 : 300)));
    rs.push_back(drawn("halves and neighbours of integers", 40000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) {
        const int e = static_cast<int>(r() % 56) - 53;
        const double m = std::floor(std::ldexp(static_cast<double>(r() >> 11), e));
        const double v = (r() & 1) ? m + 0.5 : m;
        b.add(with_sign(r, bits(v) + static_cast<uint64_t>(static_cast<int64_t>(r() % 5) - 2)));
      }
    }));
    rs.push_back(drawn("2^-2 to 2^54", 40000 * scale, binades(1023 - 2, 1023 + 54)));
  } else if (fn == "sqrt") {
    rs.push_back(fixed("thresholds", dense({0x0000000000000000, 0x0010000000000000, 0x3FF0000000000000,
                                            0x4010000000000000, 0x7FEFFFFFFFFFFFFF},
                                           k)));
  }
  // The hard cases found for the smallest faults, after the other ranges
  // (the seed of a drawn range depends on its place).
  if (fn == "exp") rs.push_back(fixed("last bit on one step", of_list(kExpLastBit, std::size(kExpLastBit), false)));
  if (fn == "log") rs.push_back(fixed("last bit on one step", of_list(kLogLastBit, std::size(kLogLastBit), false)));
  if (fn == "atan")
    rs.push_back(fixed("last bit on one step", of_list(kAtanLastBit, std::size(kAtanLastBit), false)));
  if (fn == "sin" || fn == "cos" || fn == "sincos") {
    rs.push_back(fixed("last bit on the third stage",
                       of_list(kReductionThirdStage, std::size(kReductionThirdStage), true)));
    // The medium range ends on a high word (0x413921FB): every low word of
    // the high words around it, n = 2^20 - 1 .. 2^20 + 1.
    rs.push_back(drawn("around the 1647100 bound", 2000 * scale, [](Rng& r, size_t n, Batch& b) {
      for (size_t i = 0; i < n; ++i) b.add(bits(uniform(r, 1647098.5, 1647101.5)) | ((r() & 1) ? kSign : 0));
    }));
  }
  if (long_mode && fn != "pow" && fn != "mod") rs.push_back(sweep());
  return rs;
}

}  // namespace vesk_campaign
