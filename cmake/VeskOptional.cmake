# The optional parts of the build, found in this one place.
#
# The library and the vesk tool need only a C++20 compiler, CMake and Ninja.
# Everything else is found if present; a missing part is skipped with one line
# that names the Debian package enabling it (tools/install-deps.sh installs all
# of them).  What is found is given to the rest of the build as:
#
#   VESK_HAVE_GTEST      GTest::gtest, GTest::gtest_main     the test suites
#   VESK_HAVE_MPFR       vesk::mpfr (MPFR and GMP)            campaign, accuracy,
#                                                             the trig and array tests
#   VESK_HAVE_JAVA       Java_JAVA_EXECUTABLE, add_jar        verify/oracle, the
#                                                             StrictMath reference
#   VESK_HAVE_BENCHMARK  benchmark::benchmark, vesk::sleef,   bench/ (with
#                        vesk::callgrind (the header)         VESK_BUILD_BENCH)
#   VESK_HAVE_MVEC       vesk::mvec (glibc's libmvec)         bench/array, bench/lanes
#   VESK_HAVE_FUZZER     libFuzzer links                      fuzz/ (with
#                                                             VESK_BUILD_FUZZ)
#
# Only what an enabled part uses is looked for.

# vesk_optional_missing(WHAT PACKAGES): the one line for a skipped part.
function(vesk_optional_missing what packages)
  message(STATUS "vesk: ${what}: skipped (Debian package: ${packages})")
endfunction()

# vesk_optional_target(NAME INCLUDE_DIR LIBRARY...): an imported target for a
# library found by path.
function(vesk_optional_target name include)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${include}" INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

# vesk_optional_library(NAME INCLUDE_DIR LIBRARY): the same for one library,
# which then links where its target is named.
function(vesk_optional_library name include library)
  add_library(${name} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${include}" IMPORTED_LOCATION "${library}")
endfunction()

set(VESK_HAVE_GTEST OFF)
set(VESK_HAVE_MPFR OFF)
set(VESK_HAVE_JAVA OFF)
set(VESK_HAVE_BENCHMARK OFF)
set(VESK_HAVE_MVEC OFF)
set(VESK_HAVE_FUZZER OFF)

if(VESK_BUILD_TESTS)
  find_package(GTest QUIET)
  if(GTest_FOUND)
    set(VESK_HAVE_GTEST ON)
  else()
    vesk_optional_missing("the GoogleTest suites (the tests without GoogleTest still run)" libgtest-dev)
  endif()
endif()

if(VESK_BUILD_TESTS OR VESK_BUILD_TOOLS)
  find_library(VESK_MPFR_LIBRARY mpfr)
  find_library(VESK_GMP_LIBRARY gmp)
  find_path(VESK_MPFR_INCLUDE mpfr.h)
  if(VESK_MPFR_LIBRARY AND VESK_GMP_LIBRARY AND VESK_MPFR_INCLUDE)
    set(VESK_HAVE_MPFR ON)
    vesk_optional_target(vesk::mpfr "${VESK_MPFR_INCLUDE}" ${VESK_MPFR_LIBRARY} ${VESK_GMP_LIBRARY})
  else()
    vesk_optional_missing("MPFR: the differential campaign, the accuracy measurement and the trig tests" libmpfr-dev)
  endif()

  find_package(Java 17 QUIET COMPONENTS Runtime Development)
  if(Java_FOUND)
    set(VESK_HAVE_JAVA ON)
    include(UseJava)
  else()
    vesk_optional_missing("Java 17: the StrictMath reference of the tests and the campaign" openjdk-17-jdk-headless)
  endif()
endif()

if(VESK_BUILD_BENCH)
  find_package(benchmark QUIET)
  find_library(VESK_SLEEF_LIBRARY sleef)
  find_path(VESK_SLEEF_INCLUDE sleef.h)
  find_path(VESK_VALGRIND_INCLUDE valgrind/callgrind.h)
  if(benchmark_FOUND AND VESK_SLEEF_LIBRARY AND VESK_SLEEF_INCLUDE AND VESK_VALGRIND_INCLUDE)
    set(VESK_HAVE_BENCHMARK ON)
    vesk_optional_library(vesk::sleef "${VESK_SLEEF_INCLUDE}" ${VESK_SLEEF_LIBRARY})
    vesk_optional_target(vesk::callgrind "${VESK_VALGRIND_INCLUDE}")
  else()
    set(missing)
    if(NOT benchmark_FOUND)
      list(APPEND missing libbenchmark-dev)
    endif()
    if(NOT (VESK_SLEEF_LIBRARY AND VESK_SLEEF_INCLUDE))
      list(APPEND missing libsleef-dev)
    endif()
    if(NOT VESK_VALGRIND_INCLUDE)
      list(APPEND missing valgrind)
    endif()
    list(JOIN missing ", " missing)
    vesk_optional_missing("the benchmarks" "${missing}")
  endif()
  # The x86-64 peers of the array and lane benchmarks: glibc's vector functions.
  if(VESK_HAVE_BENCHMARK AND VESK_X86_64)
    find_library(VESK_MVEC_LIBRARY NAMES libmvec.so.1 mvec)
    if(VESK_MVEC_LIBRARY)
      set(VESK_HAVE_MVEC ON)
      vesk_optional_library(vesk::mvec "" ${VESK_MVEC_LIBRARY})
    else()
      vesk_optional_missing("the array and lane benchmarks" libc6-dev)
    endif()
  endif()
endif()

if(VESK_BUILD_FUZZ)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }]] VESK_FUZZER_LINKS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(VESK_FUZZER_LINKS)
    set(VESK_HAVE_FUZZER ON)
  else()
    vesk_optional_missing("the libFuzzer target (configure with clang)" "clang, libclang-rt-dev")
  endif()
endif()
