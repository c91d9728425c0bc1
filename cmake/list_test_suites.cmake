# Lists the GoogleTest suites of one test program into a file that sets
# zr_suites and zr_batches (see test_suites.cmake). Run as a script with
# PROGRAM, EMULATOR, WORKING_DIRECTORY, SOURCE_DIR (the program's test
# folder) and OUTPUT defined.
#
# A suite of a file directly in SOURCE_DIR is a test of its own. The
# suites of a sub-folder's files are batched in the order listed, at most
# ZR_SUITES_PER_BATCH suites and ZR_TESTS_PER_BATCH tests (no more than
# the larger suites hold, so that no process runs more tests than before),
# into one test each: under the emulator a sanitizer-built program takes
# about a second to start, which the many short suites of the sub-folders
# would otherwise each pay. A batch is named after its sub-folder and its
# suites ("run:RunStagesTest,..."), so that ctest -R <suite> still finds
# it.
set(ZR_SUITES_PER_BATCH 6)
set(ZR_TESTS_PER_BATCH 30)

set(listing_file ${OUTPUT}.json)
execute_process(
  COMMAND ${EMULATOR} ${PROGRAM} --gtest_list_tests --gtest_output=json:${listing_file}
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0 OR NOT EXISTS ${listing_file})
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${result}):\n${listing}\n${errors}")
endif()
file(READ ${listing_file} json)
file(REMOVE ${listing_file})

# Suites whose name marks them disabled are left out.
set(suites "")
set(batches "")
set(folder "")
set(batch "")
set(batch_size 0)
set(batch_tests 0)
macro(close_batch)
  if(batch_size GREATER 0)
    list(APPEND batches "${folder}:${batch}")
  endif()
  set(batch "")
  set(batch_size 0)
  set(batch_tests 0)
endmacro()
string(JSON count LENGTH "${json}" testsuites)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON suite GET "${json}" testsuites ${i} name)
    if(suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    string(JSON file ERROR_VARIABLE no_file GET "${json}" testsuites ${i} testsuite 0 file)
    set(sub "")
    if(NOT no_file)
      file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
      get_filename_component(sub "${relative}" DIRECTORY)
      if(sub MATCHES "^\\.\\.")
        set(sub "")
      endif()
    endif()
    if(sub STREQUAL "" OR suite MATCHES "/")
      list(APPEND suites "${suite}")
      continue()
    endif()
    string(JSON tests GET "${json}" testsuites ${i} tests)
    math(EXPR tests_after "${batch_tests} + ${tests}")
    if(NOT sub STREQUAL folder OR batch_size EQUAL ZR_SUITES_PER_BATCH OR tests_after GREATER ZR_TESTS_PER_BATCH)
      close_batch()
      set(folder "${sub}")
    endif()
    if(batch_size GREATER 0)
      string(APPEND batch ",")
    endif()
    string(APPEND batch "${suite}")
    math(EXPR batch_size "${batch_size} + 1")
    math(EXPR batch_tests "${batch_tests} + ${tests}")
  endforeach()
  close_batch()
endif()
if(NOT suites AND NOT batches)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${PROGRAM} lists no test suites:\n${listing}")
endif()
file(WRITE ${OUTPUT} "set(zr_suites [==[${suites}]==])\nset(zr_batches [==[${batches}]==])\n")
