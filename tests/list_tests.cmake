# Writes the CTest script that adds one test for each of a GoogleTest
# program's tests, as it lists them, each run alone by its filter. Run after
# the program is built. (Not GoogleTest's own discovery, which makes CTest
# count any output with GoogleTest's skip marker as a skip: a test that
# printed it and then failed, a leak reported after a skip, would pass as
# skipped. Here a skip is the program's status 77 alone.)
#   cmake -DPROGRAM=... -DPREFIX=... -DFILTER=... -DWORKING_DIRECTORY=...
#         -DPROPERTIES_FILE=... -DOUTPUT=... -P list_tests.cmake
# PROPERTIES_FILE sets `properties`, the tests' properties as name, value, ...
cmake_minimum_required(VERSION 3.22)
include(${PROPERTIES_FILE})
set(filter_argument "")
if(FILTER)
  set(filter_argument "--gtest_filter=${FILTER}")
endif()
execute_process(COMMAND ${PROGRAM} --gtest_list_tests ${filter_argument}
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 30)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${status}):\n${listing}${errors}")
endif()

# An argument of the script, quoted so that no character of it means anything.
function(quoted out value)
  set(${out} "[==[${value}]==]" PARENT_SCOPE)
endfunction()

set(property_arguments "")
foreach(item IN LISTS properties)
  quoted(q "${item}")
  string(APPEND property_arguments " ${q}")
endforeach()
quoted(program "${PROGRAM}")
quoted(directory "${WORKING_DIRECTORY}")
set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*" "" name "${line}")
  if(name MATCHES "^([^ ].*)\\.$")
    set(suite ${CMAKE_MATCH_1})
  elseif(name MATCHES "^  +([^ ]+)$" AND suite)
    set(test "${suite}.${CMAKE_MATCH_1}")
    quoted(full "${PREFIX}${test}")
    quoted(selected "--gtest_filter=${test}")
    string(APPEND script "add_test(${full} ${program} ${selected})\n"
      "set_tests_properties(${full} PROPERTIES WORKING_DIRECTORY ${directory}${property_arguments})\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${script}")
