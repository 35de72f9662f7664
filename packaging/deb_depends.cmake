# Read by cpack: the .deb's dependencies. SDL 1.2 is written by hand as either
# implementation Debian ships, the classic library or the compatibility layer
# over SDL2; dpkg-shlibdeps derives the rest from the program (today only the
# C library, at the version its symbols need), told to leave SDL out, where it
# would name only the implementation the game was built against.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(PLUM_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT PLUM_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) is needed to work out the .deb's dependencies")
endif()
# dpkg-shlibdeps runs where a debian/control is, as in a source package.
set(work ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "")
execute_process(
  COMMAND ${PLUM_DPKG_SHLIBDEPS} -O -xlibsdl1.2debian -xlibsdl1.2-compat-shim -xlibsdl1.2-compat
    ${CPACK_PLUM_PROGRAM}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE substvars ERROR_VARIABLE errors RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT substvars MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps on ${CPACK_PLUM_PROGRAM} failed: ${errors}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_PLUM_SDL_DEPENDS}, ${CMAKE_MATCH_1}")
