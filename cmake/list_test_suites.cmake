# Writes the ctest registrations of one test program's suites (see
# test_suites.cmake). Run as a script with PROGRAM, EMULATOR, PREFIX,
# TIMEOUT, WORKING_DIRECTORY and OUTPUT defined.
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

set(command "")
if(EMULATOR)
  set(command "[==[${EMULATOR}]==] ")
endif()
string(APPEND command "[==[${PROGRAM}]==]")

# Suite lines end with "." (typed suites add "  # TypeParam = ..."); test
# lines are indented.
set(registrations "")
set(count 0)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^ ]+)\\.(  #.*)?$")
    continue()
  endif()
  set(suite ${CMAKE_MATCH_1})
  if(suite MATCHES "(^|/)DISABLED_")
    continue()
  endif()
  set(name "${PREFIX}${suite}")
  string(APPEND registrations
         "add_test([==[${name}]==] ${command} [==[--gtest_filter=${suite}.*]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
         " TIMEOUT ${TIMEOUT})\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no test suites:\n${listing}")
endif()
file(WRITE ${OUTPUT} "${registrations}")
