# Fails if any file of the game includes something from outside src/game/:
# the game reaches the machine only through the interface it declares itself
# (src/game/machine.hpp), which the shell implements. Quoted includes must
# name a header of src/game/ itself; angle-bracket includes must be the C++
# standard library's (no folder, no extension).
#   cmake -DGAME_DIR=<src/game> -P game_includes_check.cmake
file(GLOB game_files ${GAME_DIR}/*.hpp ${GAME_DIR}/*.cpp)
if(NOT game_files)
  message(FATAL_ERROR "no game sources found in ${GAME_DIR}")
endif()
set(faults "")
foreach(path IN LISTS game_files)
  file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "\"([^\"]*)\"")
      set(header ${CMAKE_MATCH_1})
      if(header MATCHES "[/\\\\]" OR NOT EXISTS ${GAME_DIR}/${header})
        list(APPEND faults "${path}: ${line}")
      endif()
    elseif(line MATCHES "<([^>]*)>")
      if(CMAKE_MATCH_1 MATCHES "[./\\\\]")
        list(APPEND faults "${path}: ${line}")
      endif()
    else()
      list(APPEND faults "${path}: ${line}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "the game includes something outside src/game/:\n  ${listed}")
endif()
list(LENGTH game_files count)
message(STATUS "${count} files of the game include only their own headers and the standard library")
