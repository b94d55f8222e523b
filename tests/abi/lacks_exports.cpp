// A library with one export of the thirteen, for the loader's own test: the
// loader must refuse it and name the twelve it lacks.
extern "C" __attribute__((visibility("default"))) double vesk_scalar_getPi(void) { return 3.141592653589793; }
