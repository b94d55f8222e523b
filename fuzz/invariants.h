// Checks every invariant of the exports on one raw input (see invariants.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

void vesk_check_invariants(const uint8_t* data, size_t size);
