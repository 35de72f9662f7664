# Fails if a program names anything of SDL: no SDL_ symbol, defined or wanted,
# and no SDL library among the shared libraries it loads. The rules tests run
# on the recording machine; SDL there would mean a test reaches past the
# game's own machine interface into the shell.
#   cmake -DPROGRAM=<file> -DNM=<nm> -P links_no_sdl_check.cmake
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "no program at ${PROGRAM}")
endif()
set(faults "")
if(NM)
  execute_process(COMMAND ${NM} -C "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${PROGRAM}")
  endif()
  string(REGEX MATCHALL "[ \t]SDL_[A-Za-z0-9_]+" named "${symbols}")
  list(REMOVE_DUPLICATES named)
  list(APPEND faults ${named})
else()
  message(STATUS "no nm: only the shared libraries ${PROGRAM} loads are checked, not its symbols")
endif()
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PROGRAM}"
  RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(library IN LISTS resolved unresolved)
  get_filename_component(name "${library}" NAME)
  if(name MATCHES "SDL")
    list(APPEND faults "${name}")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "${PROGRAM} links SDL:\n  ${listed}")
endif()
message(STATUS "${PROGRAM} names nothing of SDL")
