// The lane kernels of exp, log and power over whole arrays, at one lane count
// per translation unit, with each rare lane answered by the scalar export (as
// the array library does), and the peers' AVX2 loops.
#pragma once

#include <cstddef>

namespace lanes_bench {

// Returns the number of rare lanes.
std::size_t exp_n2(const double* x, double* r, std::size_t n);
std::size_t log_n2(const double* x, double* r, std::size_t n);
std::size_t pow_n2(const double* x, const double* y, double* r, std::size_t n);
std::size_t exp_n4(const double* x, double* r, std::size_t n);
std::size_t log_n4(const double* x, double* r, std::size_t n);
std::size_t pow_n4(const double* x, const double* y, double* r, std::size_t n);
std::size_t pow_phased_n2(const double* x, const double* y, double* r, std::size_t n);
std::size_t pow_phased_n4(const double* x, const double* y, double* r, std::size_t n);

void sleef_exp(const double* x, double* r, std::size_t n);
void sleef_log(const double* x, double* r, std::size_t n);
void sleef_pow(const double* x, const double* y, double* r, std::size_t n);
void mvec_exp(const double* x, double* r, std::size_t n);
void mvec_log(const double* x, double* r, std::size_t n);
void mvec_pow(const double* x, const double* y, double* r, std::size_t n);

}  // namespace lanes_bench
