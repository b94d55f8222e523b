/* A C program using an installed vesk, found through pkg-config.
 *
 * It calls the exports and checks their results by bit pattern: vesk's
 * results are fixed bit for bit, so the same patterns come out everywhere.
 * Exits 0 when every result matches. */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <vesk.h>

static uint64_t bits_of(double x) {
  uint64_t b;
  memcpy(&b, &x, sizeof b);
  return b;
}

static double from_bits(uint64_t b) {
  double x;
  memcpy(&x, &b, sizeof x);
  return x;
}

static int failures = 0;

static void check(const char *what, double got, uint64_t expected) {
  const uint64_t b = bits_of(got);
  printf("%-22s 0x%016" PRIX64 " %s\n", what, b, b == expected ? "ok" : "MISMATCH");
  if (b != expected) {
    printf("%-22s 0x%016" PRIX64 " expected\n", "", expected);
    ++failures;
  }
}

int main(void) {
  check("getPi()", vesk_scalar_getPi(), 0x400921FB54442D18u);
  check("Exp(1)", vesk_scalar_Exp(1.0), 0x4005BF0A8B14576Au);
  check("Sqrt(2)", vesk_scalar_Sqrt(2.0), 0x3FF6A09E667F3BCDu);
  check("Sqrt(-1)", vesk_scalar_Sqrt(-1.0), 0xFFF8000000000000u);
  check("Floor(-0.5)", vesk_scalar_Floor(-0.5), 0xBFF0000000000000u);
  /* abs clears the sign bit only: a signalling NaN keeps its payload. */
  check("Abs(-sNaN:1)", vesk_scalar_Abs(from_bits(0xFFF0000000000001u)), 0x7FF0000000000001u);
  check("Log(2)", vesk_scalar_Log(2.0), 0x3FE62E42FEFA39EFu);
  check("Power(10, -3)", vesk_scalar_Power(10.0, -3.0), 0x3F50624DD2F1A9FCu);
  check("Sin(1e22)", vesk_scalar_Sin(1e22), 0xBFEB453AB76BF397u);
  check("Atan(1)", vesk_scalar_Atan(1.0), 0x3FE921FB54442D18u);
  check("Mod(0.3, 0.1)", vesk_scalar_Mod(0.3, 0.1), 0x0000000000000000u);
  {
    double s, c;
    vesk_scalar_SinCos(1.0, &s, &c);
    check("SinCos(1) sine", s, 0x3FEAED548F090CEEu);
    check("SinCos(1) cosine", c, 0x3FE14A280FB5068Cu);
  }
  /* The bridge: kind 2 makes the host's message object and raises nothing;
   * the result is that of the host's "message" call (0 from the stand-in). */
  {
    const int32_t status = vokTalvoErrMsg("vesk-example:note", 2);
    printf("%-22s %" PRId32 " %s\n", "vokTalvoErrMsg(.., 2)", status, status == 0 ? "ok" : "MISMATCH");
    if (status != 0) ++failures;
  }
  if (failures != 0) {
    printf("%d result(s) differ\n", failures);
    return 1;
  }
  printf("all results match\n");
  return 0;
}
