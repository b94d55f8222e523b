// The array functions against the scalar exports on one raw input (see
// array_invariants.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every array function at every level on the input's bit patterns; returns
// "" when every element is the scalar export's, else the first fault.
std::string vesk_array_check_input(const uint8_t* data, size_t size);
