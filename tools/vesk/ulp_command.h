// vesk ulp: the error of a function against MPFR over a range of inputs.
#pragma once

namespace vesk_tool {

// Runs "vesk ulp ..." (argv[0] is "ulp").  Without MPFR at build time it says
// so and returns 2.
int run_ulp(int argc, char** argv);

}  // namespace vesk_tool
