# Debian packages through CPack: cpack -G DEB in the build directory.
#
#   libvesk1          the shared library.  Depends on libc6 (libm is part of
#                     it) and on vesk-standin-host: libvesk.so.1 names
#                     libvok.so and libku.so as needed libraries and binds the
#                     bridge's kuCreateString_800 and vokCallCorvane_800 at
#                     load time, so it loads only where both are found.  In the
#                     host application's process they are the host's own,
#                     already loaded; anywhere else its RUNPATH finds the
#                     stand-in, without which the library does not load.
#   vesk-standin-host the stand-in host, libvok.so and libku.so, in the private
#                     directory lib/<triplet>/vesk/standin, never on the
#                     default library path, so installed it claims no host
#                     name for other programs.  Never loaded inside the host.
#   libvesk-array1    the array library libvesk-array.so.1.  Depends on libc6
#                     only: it names no host library.
#   libvesk-dev       the headers, the libvesk.so and libvesk-array.so links,
#                     the CMake and pkg-config files, the section-3 manual
#                     pages; depends on the three above,
#                     since linking libvesk.so needs the libraries it names.
#   python3-vesk      the Python module vesk (numpy ufuncs) in
#                     lib/python3/dist-packages, over libvesk-array1.
#   vesk-tools        the vesk tool and its man page.
#   *-dbgsym          the debugging symbols, split from the stripped binaries.
#
# Configure with -DCMAKE_INSTALL_PREFIX=/usr (Debian's multiarch layout) and
# -DCMAKE_BUILD_TYPE=RelWithDebInfo (the symbols for the -dbgsym packages).
# Each package carries the copyright file and the changelog; libvesk1 has a
# symbols file and an ldconfig trigger, and so has libvesk-array1.
# cmake/VeskDebFinish.cmake sets the Multi-Arch fields after CPack.
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR "vesk maintainers")
set(CPACK_PACKAGE_CONTACT "vesk maintainers <maintainers@users.noreply.c-seed-c9a42de4.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Standin Development Tools)
set(VESK_DEB_ARRAY "")
if(TARGET vesk_array)
  list(APPEND CPACK_COMPONENTS_ALL ArrayRuntime)
  set(VESK_DEB_ARRAY ArrayRuntime)
  if(TARGET vesk_python)
    list(APPEND CPACK_COMPONENTS_ALL ArrayPython)
  endif()
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE vesk)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvesk1)
set(CPACK_DEBIAN_STANDIN_PACKAGE_NAME vesk-standin-host)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvesk-dev)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vesk-tools)
set(CPACK_DEBIAN_ARRAYRUNTIME_PACKAGE_NAME libvesk-array1)
set(CPACK_DEBIAN_ARRAYPYTHON_PACKAGE_NAME python3-vesk)
set(CPACK_DEBIAN_ARRAYPYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION math)

set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "bit-exact scalar elementary functions on binary64
Twelve scalar functions (exp, log, pow, sqrt, sin, cos, sincos, atan, abs,
floor, mod, pi) whose every result is fixed bit for bit, and a bridge that
raises host diagnostics through the host application's native API.
.
The library names the host's libvok.so and libku.so as needed libraries.  In
the host application's process they are the host's own; elsewhere the library
loads the stand-in host of vesk-standin-host.")
set(CPACK_DEBIAN_STANDIN_DESCRIPTION "stand-in host libraries for vesk outside its host application
A libvok.so and a libku.so that record the host calls of vesk's diagnostics
bridge, so that libvesk1 loads outside the host application.  They live in
a private directory that only libvesk1 looks in, never on the default library
path, and are never used in the host's process.")
set(CPACK_DEBIAN_ARRAYRUNTIME_DESCRIPTION "bit-exact elementary functions over arrays of binary64
The functions of libvesk1 over arrays, on two or four vector lanes where the
processor has them, every element bit for bit the scalar function's result.")
set(CPACK_DEBIAN_ARRAYPYTHON_DESCRIPTION "bit-exact elementary functions on binary64 as numpy ufuncs
The Python 3 module vesk: vesk's functions as numpy ufuncs over
libvesk-array1, every element bit for bit the scalar function's result.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "bit-exact scalar elementary functions on binary64 - development files
The C headers, the CMake package (vesk::vesk, and vesk::array with the
component array) and the pkg-config files (vesk, vesk-array) of libvesk1 and
libvesk-array1, and their manual pages.")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "command-line tool for the vesk library
Evaluates vesk's functions on any binary64 input, one call or whole tables,
also beside the C library's results with the distance in ulps.")

# dpkg-shlibdeps finds the C runtime dependency.  The libraries this build
# makes (libvesk, the stand-in host) are searched in the build tree as private
# libraries, so they add no dependency of their own: the dependencies among
# these packages are the explicit ones below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src ${PROJECT_BINARY_DIR}/src/array)
get_target_property(VESK_STANDIN_BUILD_DIR vok BINARY_DIR)
list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VESK_STANDIN_BUILD_DIR})
if(VESK_HOST_LIBRARY_DIR)
  list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VESK_HOST_LIBRARY_DIR})
endif()
set(VESK_SAME "(= ${PROJECT_VERSION})")
set(VESK_DEV_ARRAY "")
if(VESK_DEB_ARRAY)
  set(VESK_DEV_ARRAY ", libvesk-array1 ${VESK_SAME}")
endif()
# python3-vesk: the extension is built for one Python version (its file name
# carries the ABI tag) and against numpy's C API, whose ABI Debian's numpy
# provides as python3-numpy-abiN.
if(TARGET vesk_python)
  set(VESK_PY "${VESK_PYTHON_VERSION_MAJOR}.${VESK_PYTHON_VERSION_MINOR}")
  math(EXPR VESK_PY_NEXT "${VESK_PYTHON_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_ARRAYPYTHON_PACKAGE_DEPENDS
    "libvesk-array1 ${VESK_SAME}, python3 (>= ${VESK_PY}~), python3 (<< ${VESK_PYTHON_VERSION_MAJOR}.${VESK_PY_NEXT}), python3-numpy (>= 1:${VESK_NUMPY_VERSION})")
  execute_process(COMMAND ${VESK_PYTHON_EXECUTABLE} -c
    "import numpy.core._multiarray_umath as m; print(m._get_ndarray_c_version() & 0xffffff)"
    OUTPUT_VARIABLE VESK_NUMPY_ABI OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND VESK_NUMPY_ABI MATCHES "^[0-9]+$")
    string(APPEND CPACK_DEBIAN_ARRAYPYTHON_PACKAGE_DEPENDS ", python3-numpy-abi${VESK_NUMPY_ABI}")
  endif()
endif()
if(VESK_HOST_LIBRARY_DIR)
  # Built against the real host: no stand-in package (the tool carries its own).
  set(CPACK_COMPONENTS_ALL Runtime Development Tools)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libvesk1 ${VESK_SAME}${VESK_DEV_ARRAY}")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libvesk1 ${VESK_SAME}")
else()
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "vesk-standin-host ${VESK_SAME}")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libvesk1 ${VESK_SAME}, vesk-standin-host ${VESK_SAME}${VESK_DEV_ARRAY}")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libvesk1 ${VESK_SAME}, vesk-standin-host ${VESK_SAME}")
endif()

# A shlibs and a symbols file, so that packages built against libvesk1 get
# their dependency, and the ldconfig trigger for the library's SONAME link.
# (Written here, not generated by CPack, which would look for a versioned
# SONAME in the stand-in's libraries too.)
set(VESK_DEB_CONTROL ${PROJECT_BINARY_DIR}/deb-control)
file(MAKE_DIRECTORY ${VESK_DEB_CONTROL})
file(WRITE ${VESK_DEB_CONTROL}/shlibs "libvesk ${PROJECT_VERSION_MAJOR} libvesk1 (>= ${PROJECT_VERSION})\n")
configure_file(${CMAKE_CURRENT_LIST_DIR}/libvesk1.symbols ${VESK_DEB_CONTROL}/symbols COPYONLY)
file(WRITE ${VESK_DEB_CONTROL}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${VESK_DEB_CONTROL}/shlibs ${VESK_DEB_CONTROL}/symbols ${VESK_DEB_CONTROL}/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# The same three for libvesk-array1.
if(VESK_DEB_ARRAY)
  set(VESK_DEB_ARRAY_CONTROL ${PROJECT_BINARY_DIR}/deb-control-array)
  file(MAKE_DIRECTORY ${VESK_DEB_ARRAY_CONTROL})
  file(WRITE ${VESK_DEB_ARRAY_CONTROL}/shlibs "libvesk-array ${PROJECT_VERSION_MAJOR} libvesk-array1 (>= ${PROJECT_VERSION})\n")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/libvesk-array1.symbols ${VESK_DEB_ARRAY_CONTROL}/symbols COPYONLY)
  file(WRITE ${VESK_DEB_ARRAY_CONTROL}/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_ARRAYRUNTIME_PACKAGE_CONTROL_EXTRA
    ${VESK_DEB_ARRAY_CONTROL}/shlibs ${VESK_DEB_ARRAY_CONTROL}/symbols ${VESK_DEB_ARRAY_CONTROL}/triggers)
  set(CPACK_DEBIAN_ARRAYRUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
endif()

# Stripped binaries; their symbols go to the -dbgsym packages.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_DEVELOPMENT_DEBUGINFO_PACKAGE OFF)

# The copyright file and the changelog (Debian's format, compressed without a
# time stamp) in every package's documentation directory.  Component-only
# installs: a plain cmake --install leaves them out.
find_program(VESK_GZIP gzip)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${VESK_DEB_CONTROL}/changelog @ONLY)
if(VESK_GZIP)
  execute_process(COMMAND ${VESK_GZIP} -9 -n -f ${VESK_DEB_CONTROL}/changelog RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${VESK_DEB_CONTROL}/changelog failed")
  endif()
  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright ${VESK_DEB_CONTROL}/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
      COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()
endif()

# Multi-Arch, which CPack does not write, set on the finished packages.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/VeskDebFinish.cmake)
set(CPACK_VESK_MULTIARCH "libvesk1=same;vesk-standin-host=same;libvesk-dev=same;vesk-tools=foreign;libvesk1-dbgsym=same;vesk-standin-host-dbgsym=same;libvesk-array1=same;libvesk-array1-dbgsym=same")

# A cross build packages for its target: Debian's name of the target
# architecture, not the build machine's (which is CPack's default).
if(CMAKE_CROSSCOMPILING)
  if(VESK_AARCH64)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(VESK_X86_64)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
endif()

# cpack --config CPackSourceConfig.cmake: the sources without build trees.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git" "/build/" "/[.]cache/")

include(CPack)
