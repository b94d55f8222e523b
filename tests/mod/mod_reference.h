// The remainder of the modulus written the straightforward way, as a reference
// for the library's fast form: shift and subtract on 32-bit word pairs, one bit
// of the exponent gap per step.
#pragma once

namespace vesk_test {

// The exact remainder of the modulus: of |x| by |y| with the sign of
// x, plus y when the signs differ; the special pairs as the library settles them.
double reference_mod_remainder(double x, double y);

}  // namespace vesk_test
