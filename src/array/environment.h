// The floating-point environment the array functions compute in, whatever
// the caller's: round to nearest, subnormals neither flushed nor read as zero,
// every exception masked (on aarch64 also NaNs propagated, not made default).
//
// An export reads the control register once.  A caller already in that state
// (the common case) is not touched.  Any other caller has the default
// control bits set for the call and its own control bits written back
// afterwards, bit for bit.  The status flags are sticky: the caller's are
// kept, and the flags the call raises are added to them, the same flags as a
// call from the default environment leaves (vesk_array_Sqrt's platform call
// for a negative element reports its domain error this way too).
#pragma once

#include <cstdint>

namespace vesk::array::environment {

#if defined(__x86_64__)
// MXCSR.  The x87 control word is not read: the library has no x87 arithmetic.
using Control = uint32_t;
inline constexpr Control kFlags = 0x3F;       // IE DE ZE OE UE PE
inline constexpr Control kDefault = 0x1F80;   // masks set; RC nearest; FTZ, DAZ clear

inline Control read() { return __builtin_ia32_stmxcsr(); }
inline void write(Control m) { __builtin_ia32_ldmxcsr(m); }

inline bool is_default(Control caller) { return (caller & ~kFlags) == kDefault; }
// The default control bits, the caller's flags.
inline void enter(Control caller) { write(kDefault | (caller & kFlags)); }
// The caller's control bits; its flags and the call's.
inline void leave(Control caller) { write(caller | (read() & kFlags)); }

#elif defined(__aarch64__)
// FPCR: RMode, FZ, DN, AH, FIZ, the trap enables and the rest, all zero in
// the default state.  The flags are in FPSR, which the call leaves to
// accumulate.
using Control = uint64_t;

inline Control read() {
  Control v;
  __asm__ volatile("mrs %0, fpcr" : "=r"(v));
  return v;
}
inline void write(Control v) { __asm__ volatile("msr fpcr, %0" : : "r"(v) : "memory"); }

inline bool is_default(Control caller) { return caller == 0; }
inline void enter(Control) { write(0); }
inline void leave(Control caller) { write(caller); }

#else
#error "the floating-point control state of this architecture is not known here"
#endif

// entry(a...) for a caller whose control state is not the default.
template <class... A>
[[gnu::noinline, gnu::cold]] void call_switched(Control caller, void (*entry)(A...), A... a) {
  enter(caller);
  entry(a...);
  leave(caller);
}

// Calls entry(a...) in the default environment.  The common path is one read
// and one comparison, then a tail call.
template <class... A>
inline void call(void (*entry)(A...), A... a) {
  const Control caller = read();
  if (is_default(caller)) [[likely]] return entry(a...);
  call_switched(caller, entry, a...);
}

}  // namespace vesk::array::environment
