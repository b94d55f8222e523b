# Debian packages through CPack: cpack -G DEB in the build directory.
#
#   libvesk1    the shared library.  Depends on libc6 only (libm is part of
#               it).  libvesk.so.1 also names libvok.so and libku.so, but they
#               are not package dependencies: they belong to the host
#               application, whose process has them loaded before it loads
#               vesk, and no Debian package provides them.
#   libvesk-dev the header, the libvesk.so link, the CMake and pkg-config files.
#   vesk-tools  the vesk tool, its man page, and the stand-in host in the
#               tool's private directory.
#
# Configure with -DCMAKE_INSTALL_PREFIX=/usr for Debian's multiarch layout.
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR "vesk maintainers")
set(CPACK_PACKAGE_CONTACT "vesk maintainers <maintainers@users.noreply.c-seed-c9a42de4.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development Tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvesk1)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvesk-dev)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vesk-tools)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION math)

set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "bit-exact scalar elementary functions on binary64
Twelve scalar functions (exp, log, pow, sqrt, sin, cos, sincos, atan, abs,
floor, mod, pi) whose every result is fixed bit for bit, and a bridge that
raises host diagnostics through the host application's native API.
.
The library needs the host's libvok.so and libku.so, which the host
application's process provides; no package does.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "bit-exact scalar elementary functions on binary64 (development files)
The C header, the CMake package (vesk::vesk) and the pkg-config file (vesk).")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "command-line tool for the vesk library
Evaluates vesk's functions on any binary64 input, one call or whole tables,
also beside the C library's results with the distance in ulps.")

# dpkg-shlibdeps finds the C and C++ runtime dependencies.  The libraries
# this build makes (libvesk, the stand-in host) are searched in the build tree
# as private libraries, so they add no dependency of their own: libvesk1 comes
# from the explicit dependency below, and libvok/libku from the host process.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src)
if(TARGET vok)
  get_target_property(VESK_STANDIN_BUILD_DIR vok BINARY_DIR)
  list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VESK_STANDIN_BUILD_DIR})
endif()
if(VESK_HOST_LIBRARY_DIR)
  list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VESK_HOST_LIBRARY_DIR})
endif()
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libvesk1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libvesk1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# A shlibs file, so that packages built against libvesk1 get their dependency.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

# A cross build packages for its target: Debian's name of the target
# architecture, not the build machine's (which is CPack's default).
if(CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
endif()

# cpack --config CPackSourceConfig.cmake: the sources without build trees.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git" "/build/" "/[.]cache/")

include(CPack)
