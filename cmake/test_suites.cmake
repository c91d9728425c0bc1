# zr_add_test_suites(<program> <prefix> <timeout> <folder>): registers the
# GoogleTest suites of the program as ctest tests that each run in one
# process: a suite of a file directly in the program's folder as
# <prefix><suite>, the suites of a sub-folder a few at a time as
# <prefix><sub-folder>:<suite>,<suite>... (see list_test_suites.cmake). A
# process per suite or batch rather than per test: under the emulator,
# starting a sanitizer-built program costs about a second, which would
# otherwise be paid more than a thousand times. The suites are listed by
# running the program after each build (through the emulator when ctest
# uses one); how they run is fixed when the tree is configured.
set(ZR_LIST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/list_test_suites.cmake)

function(zr_add_test_suites target prefix timeout source_dir)
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "PROGRAM=$<TARGET_FILE:${target}>" -D "EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}" -D "SOURCE_DIR=${source_dir}" -D "OUTPUT=${suites_file}"
            -P ${ZR_LIST_SUITES_SCRIPT}
    BYPRODUCTS ${suites_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
       "if(EXISTS \"${suites_file}\")
  include(\"${suites_file}\")
  foreach(suite IN LISTS zr_suites)
    add_test(\"${prefix}\${suite}\" ${CMAKE_CROSSCOMPILING_EMULATOR} \"$<TARGET_FILE:${target}>\" \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"${prefix}\${suite}\" PROPERTIES WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\" TIMEOUT ${timeout}
                         ENVIRONMENT \"${ZR_EMULATOR_ENVIRONMENT}\")
  endforeach()
  foreach(batch IN LISTS zr_batches)
    string(REGEX REPLACE \"^[^:]*:\" \"\" members \"\${batch}\")
    string(REPLACE \",\" \".*:\" filter \"\${members}.*\")
    add_test(\"${prefix}\${batch}\" ${CMAKE_CROSSCOMPILING_EMULATOR} \"$<TARGET_FILE:${target}>\" \"--gtest_filter=\${filter}\")
    set_tests_properties(\"${prefix}\${batch}\" PROPERTIES WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\" TIMEOUT ${timeout}
                         ENVIRONMENT \"${ZR_EMULATOR_ENVIRONMENT}\")
  endforeach()
else()
  add_test(\"${prefix}NOT_BUILT\" ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
