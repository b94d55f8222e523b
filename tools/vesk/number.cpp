// Reading and writing binary64 values for the vesk tool.
#include "number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <system_error>

namespace vesk_tool {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Valid only for characters that is_hex_digit accepts. Digits sort below letters in ASCII, so the
// first test separates them; OR with 0x20 folds case, so 'C' becomes 'c' and gives 2 + 10 = 12.
unsigned hex_value(char c) {
  if (c <= '9') return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// Folds only s, so lower must already be in lower case. The lengths are compared first, which
// keeps the index within both views.
bool equals_lower(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if ((s[i] | 0x20) != lower[i]) return false;
  return true;
}

// The hex digits after "0x", as a bit pattern; the caller has checked there
// are exactly 16 of them.
uint64_t pattern_of(std::string_view digits) {
  uint64_t b = 0;
  // Each digit shifts in four bits, so 16 digits fill the 64 bits exactly and a longer string
  // would push its leading digits out.
  for (char c : digits) b = (b << 4) | hex_value(c);
  return b;
}

// Whether the exponent after the first `marker` (either case) of s, if there
// is one, is at most one sign and then one decimal digit or more, to the end.
// from_chars takes a second sign after the exponent's ("0x1.8p+-1").
bool exponent_well_formed(std::string_view s, char marker) {
  size_t i = 0;
  while (i < s.size() && (s[i] | 0x20) != marker) ++i;
  if (i == s.size()) return true;
  std::string_view e = s.substr(i + 1);
  if (!e.empty() && (e[0] == '+' || e[0] == '-')) e.remove_prefix(1);
  if (e.empty()) return false;
  for (char c : e)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool parse_binary64(std::string_view s, double* out, const char** why) {
  if (s.empty()) {
    *why = "empty number";
    return false;
  }
  bool negative = false;
  std::string_view body = s;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  const bool hex = body.size() >= 2 && body[0] == '0' && (body[1] | 0x20) == 'x';
  if (hex) {
    std::string_view digits = body.substr(2);
    const bool has_exponent = digits.find_first_of("pP") != std::string_view::npos;
    if (!has_exponent) {
      bool all_hex = !digits.empty();
      for (char c : digits) all_hex = all_hex && is_hex_digit(c);
      if (all_hex && digits.size() == 16) {
        if (body.size() != s.size()) {
          *why = "a bit pattern takes no sign (set bit 63 instead)";
          return false;
        }
        *out = std::bit_cast<double>(pattern_of(digits));
        return true;
      }
      *why = all_hex ? "a bit pattern needs exactly 16 hex digits (a hex float needs a p exponent)"
                     : "malformed hex number";
      return false;
    }
    double v = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v,
                                   std::chars_format::hex);
    // from_chars would also take a second sign after "0x"; refuse it.
    if (digits.empty() || digits[0] == '-' || digits[0] == '+' || !exponent_well_formed(digits, 'p') ||
        r.ptr != digits.data() + digits.size() ||
        (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
      *why = "malformed hex float";
      return false;
    }
    if (r.ec == std::errc::result_out_of_range) {
      *why = "hex float out of range (rounds to zero or infinity; write 0, inf or a bit pattern)";
      return false;
    }
    *out = negative ? -v : v;
    return true;
  }
  if (equals_lower(body, "inf") || equals_lower(body, "infinity")) {
    *out = negative ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  if (equals_lower(body, "nan")) {
    *out = std::bit_cast<double>(negative ? 0xFFF8000000000000ull : 0x7FF8000000000000ull);
    return true;
  }
  if (body.size() >= 3 && equals_lower(body.substr(0, 3), "nan")) {
    *why = "a NaN with a payload is written as its bit pattern, e.g. 0x7FF0000000000001";
    return false;
  }
  // Only digits, '.', and an exponent reach from_chars: it would also accept
  // "infinity" spellings and signs that are handled above.
  if (body.empty() || !((body[0] >= '0' && body[0] <= '9') || body[0] == '.')) {
    *why = "not a number";
    return false;
  }
  double v = 0;
  const auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (!exponent_well_formed(body, 'e') || r.ptr != body.data() + body.size() ||
      (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
    *why = "not a number";
    return false;
  }
  if (r.ec == std::errc::result_out_of_range) {
    *why = "out of range (rounds to zero or infinity; write 0, inf or a bit pattern)";
    return false;
  }
  *out = negative ? -v : v;
  return true;
}

bool parse_int32(std::string_view s, int32_t* out, const char** why) {
  std::string_view body = s;
  if (!body.empty() && body[0] == '+') body.remove_prefix(1);
  if (body.empty() || body[0] == '+') {
    *why = "not an integer";
    return false;
  }
  int32_t v = 0;
  const auto r = std::from_chars(body.data(), body.data() + body.size(), v, 10);
  // Tested before the check for trailing characters, so 2147483648 is reported as too large and
  // not as malformed.
  if (r.ec == std::errc::result_out_of_range) {
    *why = "integer out of the 32-bit range";
    return false;
  }
  if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    *why = "not an integer";
    return false;
  }
  *out = v;
  return true;
}

// Writes no terminating null, like the other formatters here; the caller uses the returned end or
// adds the null itself.
char* format_decimal(char* p, double v) {
  // Shortest round trip; to_chars spells the non-finite values inf and nan.
  return std::to_chars(p, p + kDecimalMax, v).ptr;
}

char* format_hex(char* p, double v) {
  if (!std::isfinite(v)) return format_decimal(p, v);
  // signbit also sees the sign of -0, which a comparison with zero would miss, so -0 is written as
  // "-0x0p+0".
  if (std::signbit(v)) *p++ = '-';
  *p++ = '0';
  *p++ = 'x';
  return std::to_chars(p, p + kHexMax, std::fabs(v), std::chars_format::hex).ptr;
}

char* format_bits(char* p, double v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const uint64_t b = std::bit_cast<uint64_t>(v);
  *p++ = '0';
  *p++ = 'x';
  // Goes from the top four bits down to the lowest, so leading zeros are kept and the length is
  // fixed at kBitsLen.
  for (int shift = 60; shift >= 0; shift -= 4) *p++ = kDigits[(b >> shift) & 0xF];
  return p;
}

char* format_int(char* p, int64_t v) { return std::to_chars(p, p + 24, v).ptr; }
char* format_count(char* p, uint64_t v) { return std::to_chars(p, p + 24, v).ptr; }

// Works on the bit patterns as integers. For example, the smallest positive and smallest negative
// subnormals sit at 1 and -1, so they are 2 apart, with both zeros at 0 between them.
Ulps ulp_distance(double a, double b) {
  const bool a_nan = std::isnan(a), b_nan = std::isnan(b);
  // NaNs must leave here, since their patterns would otherwise be placed beyond infinity and give
  // a meaningless count. Payloads and signs of two NaNs are not compared.
  if (a_nan || b_nan) return {a_nan && b_nan, 0};
  // Sign and magnitude to a line where neighbouring values differ by one;
  // every place lies within 2^63 of zero.
  auto place = [](double x) {
    const uint64_t u = std::bit_cast<uint64_t>(x);
    const int64_t magnitude = static_cast<int64_t>(u & 0x7FFFFFFFFFFFFFFFull);
    return (u >> 63) ? -magnitude : magnitude;
  };
  const int64_t pa = place(a), pb = place(b);
  // The true difference is below 2^64, so the wrapped unsigned one is exact.
  const uint64_t d = pa >= pb ? static_cast<uint64_t>(pa) - static_cast<uint64_t>(pb)
                              : static_cast<uint64_t>(pb) - static_cast<uint64_t>(pa);
  return {true, d};
}

}  // namespace vesk_tool
