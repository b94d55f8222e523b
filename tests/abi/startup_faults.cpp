// A shared library with load-time code, for the ABI guard's own test: built
// once linked with -ffast-math (the driver adds its start-up routine) and once
// with a constructor of its own (VESK_OWN_CONSTRUCTOR).
extern "C" __attribute__((visibility("default"))) double vesk_scalar_Abs(double x) { return __builtin_fabs(x); }

#ifdef VESK_OWN_CONSTRUCTOR
extern "C" __attribute__((constructor)) void own_startup() { __asm__ volatile(""); }
#endif
