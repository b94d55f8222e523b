// A C++ program using an installed vesk, found through find_package.
//
// It calls the exports and checks their results by bit pattern: vesk's
// results are fixed bit for bit, so the same patterns come out everywhere.
// Exits 0 when every result matches.
#include <vesk.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

struct Case {
  const char* what;
  double got;
  uint64_t expected;
};

}  // namespace

int main() {
  const Case cases[] = {
      {"getPi()", vesk_scalar_getPi(), 0x400921FB54442D18},
      {"Exp(1)", vesk_scalar_Exp(1.0), 0x4005BF0A8B14576A},
      {"Exp(-inf)", vesk_scalar_Exp(-HUGE_VAL), 0x0000000000000000},
      {"Sqrt(0x1p-1074)", vesk_scalar_Sqrt(0x1p-1074), 0x1E60000000000000},
      {"Floor(-0.0)", vesk_scalar_Floor(-0.0), 0x8000000000000000},
      {"Abs(-inf)", vesk_scalar_Abs(-HUGE_VAL), 0x7FF0000000000000},
      {"Log(-0.0)", vesk_scalar_Log(-0.0), 0xFFF0000000000000},
      {"Power(2, 0.5)", vesk_scalar_Power(2.0, 0.5), 0x3FF6A09E667F3BCD},
      {"Cos(1)", vesk_scalar_Cos(1.0), 0x3FE14A280FB5068C},
      {"Cos(inf)", vesk_scalar_Cos(HUGE_VAL), 0x7FF8000000000000},
      {"Atan(-inf)", vesk_scalar_Atan(-HUGE_VAL), 0xBFF921FB54442D18},
      {"Mod(-1, 3)", vesk_scalar_Mod(-1.0, 3.0), 0x4000000000000000},
  };
  int failures = 0;
  for (const Case& c : cases) {
    const uint64_t b = std::bit_cast<uint64_t>(c.got);
    std::printf("%-22s 0x%016" PRIX64 " %s\n", c.what, b, b == c.expected ? "ok" : "MISMATCH");
    if (b != c.expected) {
      std::printf("%-22s 0x%016" PRIX64 " expected\n", "", c.expected);
      ++failures;
    }
  }
  if (failures != 0) {
    std::printf("%d result(s) differ\n", failures);
    return 1;
  }
  std::printf("all results match\n");
  return 0;
}
