// The tool's number syntax and formatting, called directly.
#include "number.h"

#include <cmath>
#include <random>
#include <string>

#include "expect_bits.h"

using vesk_test::bits;
using vesk_test::same_bits;
using vesk_test::val;

namespace {

// Exercises the number routines of vesk_tool: reading binary64 and int32 text, printing decimals
// and bit patterns, and measuring the distance between two doubles. The reading tests go through
// parse, which bundles the success flag, the value's bits and the refusal message into this
// struct, so that a table row can check them together. Values are compared as bits to keep signed
// zeros and NaN payloads distinct. The round-trip test joins both directions by feeding printed
// text back into parse.
struct Parsed {
  bool ok;
  uint64_t value;
  std::string why;
};

Parsed parse(const std::string& s) {
  double v = 0;
  const char* why = "";
  // Kept as a statement of its own so that v and why are filled in before the result is built from
  // them. Both start out initialised, so a refusal that leaves them alone still yields a defined
  // value and an empty message.
  const bool ok = vesk_tool::parse_binary64(s, &v, &why);
  return {ok, bits(v), why};
}

// Two forms share the 0x prefix. One with a p exponent is a hex float, so 0x1.8P+1 is 1.5 times 2,
// or 3; one with exactly 16 digits and no exponent is the pattern itself.
TEST(ToolNumber, EveryFormReadsToItsBits) {
  const struct {
    const char* text;
    uint64_t expected;
  } cases[] = {
      {"1", 0x3FF0000000000000}, {"+1", 0x3FF0000000000000}, {"-0", 0x8000000000000000},
      {"0.1", 0x3FB999999999999A}, {".5", 0x3FE0000000000000}, {"1e22", 0x4480F0CF064DD592},
      {"4.9e-324", 0x0000000000000001}, {"2.2250738585072014e-308", 0x0010000000000000},
      {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFF},
      {"0x1.999999999999ap-4", 0x3FB999999999999A}, {"-0x1p-1074", 0x8000000000000001},
      {"0X1.8P+1", 0x4008000000000000}, {"0x1p1023", 0x7FE0000000000000},
      {"inf", 0x7FF0000000000000}, {"-Infinity", 0xFFF0000000000000}, {"+INF", 0x7FF0000000000000},
      {"nan", 0x7FF8000000000000}, {"-nan", 0xFFF8000000000000}, {"NaN", 0x7FF8000000000000},
      // Bit patterns: every binary64, signalling NaNs with payloads included.
      {"0x7FF0000000000001", 0x7FF0000000000001}, {"0xfff4000000000abc", 0xFFF4000000000ABC},
      {"0x8000000000000000", 0x8000000000000000}, {"0x0000000000000000", 0x0000000000000000},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.text);
    // A refused text has no value worth comparing, so the test stops here and shows the reason.
    ASSERT_TRUE(p.ok) << c.text << ": " << p.why;
    EXPECT_TRUE(same_bits(c.expected, p.value)) << c.text;
  }
}

TEST(ToolNumber, MalformedOrLossyInputIsRefusedWithTheReason) {
  const struct {
    const char* text;
    const char* reason;  // part of the message
  } cases[] = {
      {"", "empty"},
      {"abc", "not a number"},
      {"1.2.3", "not a number"},
      {"1e", "not a number"},
      {"--1", "not a number"},
      {"+-1", "not a number"},
      {"1 ", "not a number"},
      {"0x10", "16 hex digits"},             // neither a hex float nor a pattern
      {"0x7FF00000000000010", "16 hex digits"},
      {"0x7FF000000000000G", "malformed hex"},
      {"-0x7FF0000000000000", "no sign"},    // the sign is bit 63 of a pattern
      {"0x-1p3", "malformed hex float"},
      {"0xp3", "malformed hex float"},
      {"1e400", "out of range"},             // would silently become inf
      {"1e-400", "out of range"},            // would silently become 0
      {"0x1p-1100", "out of range"},
      {"nan(0x5)", "bit pattern"},           // the payload would be lost
      {"infin", "not a number"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.text);
    EXPECT_FALSE(p.ok) << '"' << c.text << "\" read as " << vesk_test::show(p.value);
    // Only a fragment has to match, so the wording around it may change. A refusal with an empty
    // message fails too.
    EXPECT_NE(std::string::npos, p.why.find(c.reason)) << c.text << ": " << p.why;
  }
}

// An exponent is at most one sign and then decimal digits, in hex floats and
// decimals alike; from_chars alone would read "0x1.8p+-1" as 0x1.8p-1.
TEST(ToolNumber, ExponentIsOneSignAtMostThenDigits) {
  const struct {
    const char* text;
    uint64_t expected;   // when accepted
    const char* reason;  // when refused: part of the message; null when accepted
  } cases[] = {
      {"0x1.8p+1", 0x4008000000000000, nullptr}, {"0x1.8p-1", 0x3FE8000000000000, nullptr},
      {"0x1.8P1", 0x4008000000000000, nullptr},  {"1e-3", 0x3F50624DD2F1A9FC, nullptr},
      {"1E+3", 0x408F400000000000, nullptr},     {"-2.5e0", 0xC004000000000000, nullptr},
      {"0x1.8p+-1", 0, "malformed hex float"},   {"0x1.8p-+1", 0, "malformed hex float"},
      {"0x1.8p--1", 0, "malformed hex float"},   {"0x1.8p++1", 0, "malformed hex float"},
      {"0x1.8p+", 0, "malformed hex float"},     {"0x1.8p", 0, "malformed hex float"},
      {"-0x1.8p+-1", 0, "malformed hex float"},  {"0x1.8p1p1", 0, "malformed hex float"},
      {"1e+-1", 0, "not a number"},              {"1e-+1", 0, "not a number"},
      {"1e--1", 0, "not a number"},              {"1E+-3", 0, "not a number"},
      {"1e", 0, "not a number"},                 {"1e+", 0, "not a number"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.text);
    // A null reason marks a row that must be accepted; in the other rows the expected value is a
    // filler and is not read.
    if (c.reason == nullptr) {
      ASSERT_TRUE(p.ok) << c.text << ": " << p.why;
      EXPECT_TRUE(same_bits(c.expected, p.value)) << c.text;
    } else {
      EXPECT_FALSE(p.ok) << '"' << c.text << "\" read as " << vesk_test::show(p.value);
      EXPECT_NE(std::string::npos, p.why.find(c.reason)) << c.text << ": " << p.why;
    }
  }
}

TEST(ToolNumber, Int32KindsAndTheirLimits) {
  // Starts at a value that neither accepted input yields, so a parser that reported success
  // without storing a result would be caught.
  int32_t v = 7;
  const char* why = "";
  EXPECT_TRUE(vesk_tool::parse_int32("-2147483648", &v, &why));
  EXPECT_EQ(INT32_MIN, v);
  EXPECT_TRUE(vesk_tool::parse_int32("+1", &v, &why));
  EXPECT_EQ(1, v);
  // The first text is one above the int32 maximum. A fraction, a hex prefix and a second sign are
  // refused rather than read in part.
  for (const char* bad : {"2147483648", "1.0", "", "x", "++1", "0x1"}) {
    EXPECT_FALSE(vesk_tool::parse_int32(bad, &v, &why)) << bad;
  }
}

// Printed decimals read back to the same bits, on random patterns of every
// class; printed bit patterns are exactly the value's.
TEST(ToolNumber, PrintedDecimalsRoundTrip) {
  const unsigned seed = 20261222;
  std::mt19937_64 rng(seed);
  int checked = 0;
  // The index picks the class: remainders 0 and 3 keep the random pattern, 1 clears the exponent
  // field, and 2 sets it to all ones.
  for (int i = 0; i < 200000; ++i) {
    uint64_t b = rng();
    if (i % 4 == 1) b &= 0x800FFFFFFFFFFFFF;  // subnormals and zeros
    // Keeps the sign and the low 20 bits and draws bits 20 to 35 afresh. Bit 51, the quiet bit,
    // stays clear, so the result is a signalling NaN, or an infinity should the low 36 bits all be
    // zero.
    if (i % 4 == 2) b = (b & 0x80000000000FFFFF) | 0x7FF0000000000000 | (rng() & 0xFFFF00000);
    const double v = val(b);
    // The formatter returns the end of its text and the terminator is written there, hence the
    // extra byte.
    char text[vesk_tool::kDecimalMax + 1];
    *vesk_tool::format_decimal(text, v) = '\0';
    char pattern[vesk_tool::kBitsLen + 1];
    *vesk_tool::format_bits(pattern, v) = '\0';
    // Runs before NaNs are skipped, since the pattern form must carry their payload and sign
    // through.
    ASSERT_TRUE(same_bits(b, parse(pattern).value)) << pattern << " seed " << seed;
    if (std::isnan(v)) continue;  // a decimal shows no payload; the pattern does
    const Parsed back = parse(text);
    ASSERT_TRUE(back.ok) << text << ": " << back.why << " seed " << seed;
    ASSERT_TRUE(same_bits(b, back.value)) << text << " seed " << seed;
    // Counts decimal round trips only. One quarter of the inputs are built as NaNs, so the total
    // printed ends a little under 150000.
    ++checked;
  }
  std::printf("seed %u: %d decimals read back to their bits\n", seed, checked);
}

// The count is the number of steps between places on one line where both zeros sit at 0. The
// smallest subnormals of either sign are at 1 and -1, so 2 apart. The widest gap is twice
// 0x7FEFFFFFFFFFFFFF, which needs all 64 unsigned bits. Two NaNs are 0 apart whatever their bits,
// and a NaN against a number has no distance.
TEST(ToolNumber, UlpDistance) {
  const struct {
    uint64_t a, b;
    bool defined;
    uint64_t count;
  } cases[] = {
      {0x3FF0000000000000, 0x3FF0000000000000, true, 0},
      {0x3FF0000000000000, 0x3FF0000000000001, true, 1},
      {0x3FEFFFFFFFFFFFFF, 0x3FF0000000000000, true, 1},  // across a binade
      {0x0000000000000000, 0x8000000000000000, true, 0},  // +0 and -0 share a place
      {0x0000000000000001, 0x8000000000000001, true, 2},  // across zero
      {0x7FF0000000000000, 0x7FEFFFFFFFFFFFFF, true, 1},
      {0x7FEFFFFFFFFFFFFF, 0xFFEFFFFFFFFFFFFF, true, 0xFFDFFFFFFFFFFFFE},  // the widest gap
      {0x7FF8000000000000, 0xFFF8000000000001, true, 0},  // two NaNs
      {0x7FF8000000000000, 0x3FF0000000000000, false, 0},
      {0x3FF0000000000000, 0x7FF0000000000001, false, 0},
  };
  for (const auto& c : cases) {
    // Both orders must agree, so the distance carries no sign and a lone NaN is caught on either
    // side.
    for (bool swap : {false, true}) {
      const auto u = swap ? vesk_tool::ulp_distance(val(c.b), val(c.a)) : vesk_tool::ulp_distance(val(c.a), val(c.b));
      EXPECT_EQ(c.defined, u.defined) << vesk_test::show(c.a) << " " << vesk_test::show(c.b);
      EXPECT_EQ(c.count, u.count) << vesk_test::show(c.a) << " " << vesk_test::show(c.b);
    }
  }
}

}  // namespace
