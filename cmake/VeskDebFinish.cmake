# Run by CPack after it has built the Debian packages (CPACK_POST_BUILD_SCRIPTS).
# CPack writes no Multi-Arch field, calls ldconfig from postinst and postrm
# scripts, and gives its -dbgsym packages no documentation and an md5sums file
# of build-tree paths.  This sets the field from CPACK_VESK_MULTIARCH
# (PACKAGE=VALUE items), drops those scripts (libvesk1's ldconfig trigger
# replaces them), links each -dbgsym package's documentation directory to its
# package's (which it depends on, as Debian's own -dbgsym packages do) and
# writes the md5sums anew.  The installed files stay as CPack made them.
find_program(VESK_DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.d?deb$")
    continue()
  endif()
  execute_process(COMMAND ${VESK_DPKG_DEB} -f ${deb} Package
    OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${VESK_DPKG_DEB} -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)

  set(multiarch "")
  foreach(item IN LISTS CPACK_VESK_MULTIARCH)
    if(item MATCHES "^${name}=(.*)$")
      set(multiarch ${CMAKE_MATCH_1})
    endif()
  endforeach()
  file(READ ${tree}/DEBIAN/control control)
  if(multiarch AND NOT control MATCHES "\nMulti-Arch:")
    string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: ${multiarch}\n" control "${control}")
    file(WRITE ${tree}/DEBIAN/control "${control}")
  endif()

  foreach(script postinst postrm)
    if(EXISTS ${tree}/DEBIAN/${script})
      file(READ ${tree}/DEBIAN/${script} text)
      string(REGEX REPLACE "#![^\n]*|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|ldconfig|fi|[ \t\n]" "" rest "${text}")
      if(rest STREQUAL "" AND text MATCHES "ldconfig")
        file(REMOVE ${tree}/DEBIAN/${script})
      endif()
    endif()
  endforeach()

  if(name MATCHES "^(.+)-dbgsym$")
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${CMAKE_MATCH_1} ${tree}/usr/share/doc/${name} SYMBOLIC)
  endif()

  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/*)
  list(FILTER files EXCLUDE REGEX "^DEBIAN/")
  list(SORT files)
  set(md5sums "")
  foreach(f IN LISTS files)
    if(NOT IS_SYMLINK ${tree}/${f})
      file(MD5 ${tree}/${f} sum)
      string(APPEND md5sums "${sum}  ${f}\n")
    endif()
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")

  execute_process(COMMAND ${VESK_DPKG_DEB} --root-owner-group -b ${tree} ${deb}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
