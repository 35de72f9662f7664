# Renders an asset afresh with the font tool and fails unless it equals the committed file.
execute_process(COMMAND ${MAKE_FONT} ${MODE} ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_font ${MODE} failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${EXPECTED} differs from what tools/make_font renders; run the 'font' target")
endif()
