# Cross build for aarch64 Linux, run under the user-mode emulator.
#
# The compilers come from aarch64-gcc.cmake or aarch64-clang.cmake, which
# include this file.  The C library is Debian's libc6-dev-arm64-cross in
# /usr/aarch64-linux-gnu, GoogleTest the multiarch libgtest-dev:arm64, and MPFR
# and GMP the arm64 packages unpacked by tools/aarch64/deps.sh into
# VESK_AARCH64_DEPS (default build/aarch64-deps).  Test programs run as
# `qemu-aarch64 -L /usr/aarch64-linux-gnu PROGRAM`; the programs they start
# themselves (the Java oracles) are the host's own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(VESK_AARCH64_SYSROOT /usr/aarch64-linux-gnu)
if(DEFINED ENV{VESK_AARCH64_DEPS})
  set(VESK_AARCH64_DEPS $ENV{VESK_AARCH64_DEPS})
else()
  get_filename_component(VESK_AARCH64_DEPS "${CMAKE_CURRENT_LIST_DIR}/../../build/aarch64-deps" ABSOLUTE)
endif()
# try_compile projects read this file again: keep the values they need.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VESK_AARCH64_DEPS)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${VESK_AARCH64_SYSROOT})

# Libraries, headers and packages for the target only; programs (java, the
# binutils) are the host's.
set(CMAKE_FIND_ROOT_PATH ${VESK_AARCH64_SYSROOT} ${VESK_AARCH64_DEPS} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(GTest_DIR /usr/lib/aarch64-linux-gnu/cmake/GTest CACHE PATH "GoogleTest for arm64 (libgtest-dev:arm64)")
if(NOT EXISTS ${GTest_DIR}/GTestConfig.cmake AND EXISTS ${VESK_AARCH64_DEPS}/usr/lib/aarch64-linux-gnu/cmake/GTest)
  set(GTest_DIR ${VESK_AARCH64_DEPS}/usr/lib/aarch64-linux-gnu/cmake/GTest CACHE PATH "" FORCE)
endif()

# The unpacked MPFR and GMP: their headers (gmp.h is per architecture), and
# their directory for the link and, as a run path (DT_RPATH, which also serves
# libmpfr's own need of libgmp), for the emulated loader.
set(deps_lib ${VESK_AARCH64_DEPS}/usr/lib/aarch64-linux-gnu)
foreach(lang C CXX)
  set(CMAKE_${lang}_STANDARD_INCLUDE_DIRECTORIES
      ${VESK_AARCH64_DEPS}/usr/include/aarch64-linux-gnu ${VESK_AARCH64_DEPS}/usr/include)
endforeach()
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-L${deps_lib} -Wl,-rpath,${deps_lib} -Wl,--disable-new-dtags")
endforeach()
unset(deps_lib)
