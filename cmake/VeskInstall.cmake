# Install layout and packages.
#
#   lib/libvesk.so.1.0.0, libvesk.so.1      runtime      (package libvesk1)
#   lib/vesk/standin/libvok.so, libku.so    stand-in     (package vesk-standin-host)
#   lib/libvesk.so, include/vesk.h,         development  (package libvesk-dev)
#     lib/cmake/vesk/, lib/pkgconfig/vesk.pc
#   bin/vesk, share/man/man1/vesk.1.gz,     tool         (package vesk-tools)
#   lib/libvesk-array.so.1.0.0, .so.1       array runtime (package libvesk-array1)
#   lib/libvesk-array.so, include/vesk_array.h,
#     lib/pkgconfig/vesk-array.pc,          array development (package libvesk-dev)
#     lib/cmake/vesk/veskArrayTargets.cmake
#   lib/python3/dist-packages/vesk/         Python module (package python3-vesk)
#   share/man/man3/vesk.3.gz, vesk_array.3.gz and a link for each export
#                                           (package libvesk-dev)
#
# libvesk.so.1 names libvok.so and libku.so as needed libraries.  In the host
# process they are the host's own: loaded before vesk, they are matched by name
# and nothing is searched.  Outside the host they are found through
# libvesk.so.1's RUNPATH, $ORIGIN/vesk/standin, a private directory that only
# vesk's own lookups see (never the default library path), so a program, the
# linker and ctypes need nothing but libvesk.  With VESK_HOST_LIBRARY_DIR (a
# build against the real host libraries) libvesk.so.1 has no RUNPATH.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VESK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk)
set(VESK_STANDIN_DIR ${CMAKE_INSTALL_LIBDIR}/vesk/standin)

install(TARGETS vesk EXPORT veskTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vesk.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)

# The stand-in host, and libvesk.so.1's RUNPATH to it; $ORIGIN-relative, so
# the installed tree can move.
if(NOT VESK_HOST_LIBRARY_DIR)
  install(TARGETS vok ku LIBRARY DESTINATION ${VESK_STANDIN_DIR} COMPONENT Standin)
  set_target_properties(vesk PROPERTIES INSTALL_RPATH "$ORIGIN/vesk/standin")
  # libvok.so needs libku.so, its neighbour.
  set_target_properties(vok PROPERTIES INSTALL_RPATH "$ORIGIN")
  foreach(target vesk vok)
    target_link_options(${target} PRIVATE -Wl,--enable-new-dtags)
  endforeach()
endif()

# CMake package: find_package(vesk CONFIG REQUIRED) gives vesk::vesk.
install(EXPORT veskTargets NAMESPACE vesk:: FILE veskTargets.cmake
  DESTINATION ${VESK_CMAKE_DIR} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/veskConfig.cmake.in
  ${PROJECT_BINARY_DIR}/veskConfig.cmake INSTALL_DESTINATION ${VESK_CMAKE_DIR})
# The binary interface stays within a major version (the SONAME's number).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/veskConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/veskConfig.cmake ${PROJECT_BINARY_DIR}/veskConfigVersion.cmake
  DESTINATION ${VESK_CMAKE_DIR} COMPONENT Development)

# pkg-config, relocatable: the prefix is found from the file's own place.
file(RELATIVE_PATH VESK_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" VESK_PC_TO_PREFIX "${VESK_PC_TO_PREFIX}")
# With the system prefix /usr (a distribution's packages) plain absolute
# paths, which pkg-config leaves out of the flags.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(VESK_PC_PREFIX /usr)
else()
  set(VESK_PC_PREFIX "\${pcfiledir}/${VESK_PC_TO_PREFIX}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk.pc.in ${PROJECT_BINARY_DIR}/vesk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vesk.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

# The array library, vesk::array (libvesk-array.so.1, include/vesk_array.h,
# pkg-config vesk-array) and its Python module.  Its runtime is a component of
# its own (package libvesk-array1); its development files are libvesk-dev's.
if(TARGET vesk_array)
  # An export set of its own, which veskConfig.cmake includes where it is
  # installed; find_package(vesk COMPONENTS array) requires it.
  install(TARGETS vesk_array EXPORT veskArrayTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ArrayRuntime NAMELINK_COMPONENT Development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT veskArrayTargets NAMESPACE vesk:: FILE veskArrayTargets.cmake
    DESTINATION ${VESK_CMAKE_DIR} COMPONENT Development)
  install(FILES ${PROJECT_SOURCE_DIR}/include/vesk_array.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk-array.pc.in ${PROJECT_BINARY_DIR}/vesk-array.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/vesk-array.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
  # The extension finds the library through its RUNPATH, relative to the
  # package.
  set(VESK_PYTHON_DIR lib/python3/dist-packages CACHE STRING
      "Installation directory of the Python module vesk, relative to the prefix")
  if(TARGET vesk_python)
    file(RELATIVE_PATH VESK_PYTHON_TO_LIB /prefix/${VESK_PYTHON_DIR}/vesk /prefix/${CMAKE_INSTALL_LIBDIR})
    set_target_properties(vesk_python PROPERTIES INSTALL_RPATH "$ORIGIN/${VESK_PYTHON_TO_LIB}")
    target_link_options(vesk_python PRIVATE -Wl,--enable-new-dtags)
    install(TARGETS vesk_python LIBRARY DESTINATION ${VESK_PYTHON_DIR}/vesk COMPONENT ArrayPython)
    install(FILES ${PROJECT_SOURCE_DIR}/python/vesk/__init__.py ${PROJECT_SOURCE_DIR}/python/vesk/__main__.py
      ${PROJECT_SOURCE_DIR}/python/vesk/selftest.py
      DESTINATION ${VESK_PYTHON_DIR}/vesk COMPONENT ArrayPython)
    if(TARGET vesk_python_selftest_data)
      install(DIRECTORY ${VESK_PYTHON_PACKAGE}/selftest DESTINATION ${VESK_PYTHON_DIR}/vesk COMPONENT ArrayPython)
    endif()
  endif()
endif()

# Section-3 manual pages: vesk.3 (vesk.h) and vesk_array.3 (vesk_array.h),
# compressed without a time stamp, and a link NAME.3.gz to its page for every
# function a header declares.
find_program(VESK_GZIP gzip)
set(VESK_MAN3_DIR ${PROJECT_BINARY_DIR}/man3)
set(VESK_MAN3_PAGES "")
set(VESK_MAN3_LINKS "")
file(MAKE_DIRECTORY ${VESK_MAN3_DIR})
foreach(page_header vesk:vesk.h vesk_array:vesk_array.h)
  string(REPLACE ":" ";" page_header ${page_header})
  list(GET page_header 0 page)
  list(GET page_header 1 header)
  if(page STREQUAL "vesk_array" AND NOT TARGET vesk_array)
    continue()
  endif()
  set(source ${PROJECT_SOURCE_DIR}/man/${page}.3)
  if(VESK_GZIP)
    set(suffix .gz)
    add_custom_command(OUTPUT ${VESK_MAN3_DIR}/${page}.3.gz
      COMMAND ${VESK_GZIP} -9 -n -c ${source} > ${VESK_MAN3_DIR}/${page}.3.gz
      DEPENDS ${source} VERBATIM)
    list(APPEND VESK_MAN3_PAGES ${VESK_MAN3_DIR}/${page}.3.gz)
  else()
    set(suffix "")
    list(APPEND VESK_MAN3_PAGES ${source})
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/include/${header} declarations REGEX "^VESK_(ARRAY_)?API ")
  foreach(declaration IN LISTS declarations)
    if(NOT declaration MATCHES "([A-Za-z_][A-Za-z0-9_]*)\\(")
      message(FATAL_ERROR "no function name in ${header}: ${declaration}")
    endif()
    file(CREATE_LINK ${page}.3${suffix} ${VESK_MAN3_DIR}/${CMAKE_MATCH_1}.3${suffix} SYMBOLIC)
    list(APPEND VESK_MAN3_LINKS ${VESK_MAN3_DIR}/${CMAKE_MATCH_1}.3${suffix})
  endforeach()
endforeach()
if(VESK_GZIP)
  add_custom_target(vesk_man3 ALL DEPENDS ${VESK_MAN3_PAGES})
endif()
install(FILES ${VESK_MAN3_PAGES} ${VESK_MAN3_LINKS}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT Development)

if(TARGET vesk_cli)
  # RUNPATH, not RPATH: $ORIGIN-relative, so the installed tree can move.
  file(RELATIVE_PATH VESK_BIN_TO_LIB /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
  # The tool inspects the stand-in's call log, so it links the stand-in itself.
  set(VESK_TOOL_RUNPATH "$ORIGIN/${VESK_BIN_TO_LIB}" "$ORIGIN/${VESK_BIN_TO_LIB}/vesk/standin")
  if(VESK_HOST_LIBRARY_DIR)
    install(TARGETS vok ku LIBRARY DESTINATION ${VESK_STANDIN_DIR} COMPONENT Tools)
  endif()
  set_target_properties(vesk_cli PROPERTIES INSTALL_RPATH "${VESK_TOOL_RUNPATH}")
  target_link_options(vesk_cli PRIVATE -Wl,--enable-new-dtags)
  install(TARGETS vesk_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
  get_property(VESK_MAN_PAGE GLOBAL PROPERTY VESK_MAN_PAGE)
  install(FILES ${VESK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tools)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/VeskPackage.cmake)
