// Force-included into the scalar functions' own test sources (see
// CMakeLists.txt): every call of a scalar export there goes through the array
// functions instead, at every level this processor has.  Each call puts its
// argument at a random place of an array of random length and start, among
// arguments of earlier calls, runs each level on it (at times in place), and
// checks every element against the scalar export and every element outside
// the array unchanged; it returns the array's element, which the test then
// checks against its own expectation.
#pragma once

#include "vesk.h"

namespace vesk_through_array {
double Exp(double x);
double Log(double x);
double Sqrt(double x);
double Sin(double x);
double Cos(double x);
double Atan(double x);
double Abs(double x);
double Floor(double x);
double Power(double x, double y);
double Mod(double x, double y);
void SinCos(double x, double* s, double* c);
}  // namespace vesk_through_array

// (Not in through_array.cpp, which defines the functions and calls the real
// exports.)
#if !defined(VESK_THROUGH_ARRAY_DEFINITIONS)
#define vesk_scalar_Exp vesk_through_array::Exp
#define vesk_scalar_Log vesk_through_array::Log
#define vesk_scalar_Sqrt vesk_through_array::Sqrt
#define vesk_scalar_Sin vesk_through_array::Sin
#define vesk_scalar_Cos vesk_through_array::Cos
#define vesk_scalar_Atan vesk_through_array::Atan
#define vesk_scalar_Abs vesk_through_array::Abs
#define vesk_scalar_Floor vesk_through_array::Floor
#define vesk_scalar_Power vesk_through_array::Power
#define vesk_scalar_Mod vesk_through_array::Mod
#define vesk_scalar_SinCos vesk_through_array::SinCos
#endif
