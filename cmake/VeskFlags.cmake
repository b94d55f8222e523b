# Flags that make the library's bits a property of its code.
#
# They are attached to the library's own targets and come after whatever
# CMAKE_CXX_FLAGS a packager passes (-ffast-math, -march=native, ...), so they
# win: no contraction into fused multiply-adds (the default of GCC and Clang
# for aarch64), no value-changing float optimisation, and on x86 SSE2 binary64
# arithmetic.
set(VESK_EXACT_FLAGS
  -ffp-contract=off
  -fno-fast-math
  -fno-unsafe-math-optimizations
  -fno-associative-math
  -fno-reciprocal-math
  -fno-finite-math-only
  -fsigned-zeros
  -fno-rounding-math)
# The target processor, named once for every directory: VESK_X86_64,
# VESK_AARCH64 and VESK_X86 (x86-64 or 32-bit x86), each ON or OFF.
set(VESK_X86_64 OFF)
set(VESK_AARCH64 OFF)
set(VESK_X86 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(VESK_X86_64 ON)
  set(VESK_X86 ON)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  set(VESK_X86 ON)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(VESK_AARCH64 ON)
endif()

if(VESK_X86)
  list(APPEND VESK_EXACT_FLAGS -msse2 -mfpmath=sse)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Clang takes -fno-unsafe-math-optimizations as a request for trapping math,
  # which it does not support off x86 and drops with a warning on every file;
  # nothing here relies on floating-point exceptions.
  list(APPEND VESK_EXACT_FLAGS -Wno-unsupported-floating-point-opt)
endif()

set(VESK_HARDENING_FLAGS
  -fstack-protector-strong
  $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
  $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)

# A link by the compiler driver with -Ofast, -ffast-math or
# -funsafe-math-optimizations anywhere on its command line (CMAKE_<LANG>_FLAGS,
# CMAKE_<LANG>_FLAGS_<CONFIG>, the linker flags, CXXFLAGS or LDFLAGS at
# configure time) adds a start-up routine that turns on flush-to-zero and
# denormals-are-zero for the whole process.  The driver looks at the last of
# each: these options come after all of those, always, so they win.  -Ofast is
# overridden only by a later -O level, which is the configuration's own (it
# matters only to a link-time optimisation, never to the bits).
set(VESK_EXACT_LINK_FLAGS
  -fno-fast-math
  -fno-unsafe-math-optimizations
  $<IF:$<CONFIG:Debug>,-O0,$<IF:$<CONFIG:MinSizeRel>,-Os,$<IF:$<CONFIG:RelWithDebInfo>,-O2,-O3>>>)

# Every target of the project that links: the library, the stand-in host, and
# every program and test that computes or compares bits.
add_link_options(${VESK_EXACT_LINK_FLAGS})

set(VESK_LINK_FLAGS
  ${VESK_EXACT_LINK_FLAGS}
  -Wl,-z,relro
  -Wl,-z,now
  -Wl,-z,noexecstack
  -Wl,--as-needed)

# Applies the exactness and hardening flags to one of the library's targets.
function(vesk_exact_target target)
  target_compile_options(${target} PRIVATE
    ${VESK_EXACT_FLAGS} ${VESK_HARDENING_FLAGS}
    -fno-exceptions -fno-rtti
    -Wall -Wextra)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
