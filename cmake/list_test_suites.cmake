# Lists the GoogleTest suites of one test program into a file that sets
# zr_suites (see test_suites.cmake). Run as a script with PROGRAM, EMULATOR,
# WORKING_DIRECTORY and OUTPUT defined.
execute_process(
  COMMAND ${EMULATOR} ${PROGRAM} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${result}):\n${listing}\n${errors}")
endif()

# Suite lines end with "." (typed suites add "  # TypeParam = ..."); test
# lines are indented. Suites whose every test is disabled are left out.
set(suites "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.(  #.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "(^|/)DISABLED_")
      list(APPEND suites "${suite}")
    endif()
  endif()
endforeach()
if(NOT suites)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${PROGRAM} lists no test suites:\n${listing}")
endif()
file(WRITE ${OUTPUT} "set(zr_suites [==[${suites}]==])\n")
