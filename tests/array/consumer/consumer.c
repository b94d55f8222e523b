/* An installed array library used from C: each element against the scalar
 * export's value for the same input. */
#include <stdio.h>
#include <string.h>

#include "vesk_array.h"

int main(void) {
  const double x[5] = {0.0, 1.0, -2.5, 1e300, 0.5};
  double r[5];
  vesk_array_Floor(x, r, 5);
  const double want[5] = {0.0, 1.0, -3.0, 1e300, 0.0};
  if (memcmp(r, want, sizeof r) != 0) {
    puts("floor differs");
    return 1;
  }
  vesk_array_Exp(x, r, 2);
  printf("%.17g %.17g\n", r[0], r[1]);
  return r[0] == 1.0 && r[1] == 2.7182818284590455 ? 0 : 1;
}
