# The Windows build's package: a zip holding one folder that plays where it
# is unpacked (no installer, no administrator): the program, SDL.dll, the
# font, the licences and a note for players. tools/build_windows.sh makes it.
if(NOT EXISTS "${PLUM_WINDOWS_SDL_PREFIX}/bin/SDL.dll")
  message(FATAL_ERROR "No SDL.dll in PLUM_WINDOWS_SDL_PREFIX (\"${PLUM_WINDOWS_SDL_PREFIX}\"): tools/build_windows.sh builds it")
endif()
set(sdl_licences ${PLUM_WINDOWS_SDL_PREFIX}/share/licence)
set(windows_dir ${CMAKE_CURRENT_LIST_DIR})

# The texts, with Windows's line ends so that every editor there shows them as written.
file(READ ${sdl_licences}/source-package PLUM_SDL_SOURCE_PACKAGE)
string(STRIP "${PLUM_SDL_SOURCE_PACKAGE}" PLUM_SDL_SOURCE_PACKAGE)
file(READ ${sdl_licences}/SDL-COPYING.txt PLUM_SDL_LGPL)
configure_file(${windows_dir}/SDL-LICENSE.txt.in SDL-LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${windows_dir}/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${sdl_licences}/SDL-dont_propagate_lpthread.diff SDL-reverted-patch.diff.txt COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/assets/bigfont-LICENSE.txt bigfont-LICENSE.txt NEWLINE_STYLE CRLF)

# The program's resources: its icon, its manifest and its version
# information, from the project's own version and copyright.
enable_language(RC)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE PLUM_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(PLUM_WINDOWS_ICON ${PROJECT_SOURCE_DIR}/assets/plumvelderquisbanoth.ico)
set(PLUM_WINDOWS_MANIFEST ${windows_dir}/plumvelderquisbanoth.exe.manifest)
configure_file(${windows_dir}/plumvelderquisbanoth.rc.in plumvelderquisbanoth.rc @ONLY)
target_sources(plumvelderquisbanoth PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/plumvelderquisbanoth.rc)
# windres reads the icon and the manifest as it compiles: a change to either rebuilds it.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/plumvelderquisbanoth.rc PROPERTIES
  OBJECT_DEPENDS "${PLUM_WINDOWS_ICON};${PLUM_WINDOWS_MANIFEST}")

# The game opens bigfont.bmp from its working directory, which is the
# program's folder when a player double-clicks it.
install(TARGETS plumvelderquisbanoth RUNTIME DESTINATION .)
install(FILES ${PLUM_WINDOWS_SDL_PREFIX}/bin/SDL.dll ${PROJECT_SOURCE_DIR}/assets/bigfont.bmp
  ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
  ${CMAKE_CURRENT_BINARY_DIR}/bigfont-LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/SDL-LICENSE.txt
  ${CMAKE_CURRENT_BINARY_DIR}/SDL-reverted-patch.diff.txt
  DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME plumvelderquisbanoth)
set(CPACK_PACKAGE_FILE_NAME plumvelderquisbanoth-${PROJECT_VERSION}-windows-x86_64)
# One folder in the zip, named as the zip is, so that unpacking it puts nothing loose.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# A pass and the first frame timed inside the program, for bench/wine_vs_x11.sh.
add_executable(plum_pass_clock EXCLUDE_FROM_ALL bench/pass_clock.cpp)
target_link_libraries(plum_pass_clock PRIVATE plum)

# The rules tests, cross-built with GoogleTest from Debian's sources
# (/usr/src/googletest) and run under Wine. Linked statically, so they need no
# DLL beside them. The rest of the suite is not built for Windows: its
# support code starts and watches the game with fork, pipes and waitpid.
option(PLUM_WINDOWS_RULES_TESTS "Cross-build the rules tests (needs googletest's sources)" OFF)
if(PLUM_WINDOWS_RULES_TESTS)
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # (It names its own targets GTest::gtest and GTest::gtest_main, as FindGTest does.)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(GTest_FOUND TRUE)
  enable_testing()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests ${CMAKE_BINARY_DIR}/tests EXCLUDE_FROM_ALL)
endif()
