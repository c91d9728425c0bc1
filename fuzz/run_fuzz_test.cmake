# Runs one fuzz target as a test:
#   cmake -DSEEDS=<seed folder> -DCORPUS=<working corpus folder> -DSEED_LIST=<file>
#         -P run_fuzz_test.cmake -- <command of the target and its options>
# The seeds are handed to the target as a list of files
# (-seed_inputs=@SEED_LIST), not as a folder: the fuzzer runtime's 32-bit
# folder listing fails on some file systems under the emulator, and the
# target then starts from nothing. The target adds what it finds to the
# working corpus folder. The test fails when the target fails or reads
# fewer seeds than were listed.

# The target's command: the arguments after "--".
include(${CMAKE_CURRENT_LIST_DIR}/command_after_dashes.cmake)
if(NOT command OR NOT SEEDS OR NOT CORPUS OR NOT SEED_LIST)
  message(FATAL_ERROR "usage: cmake -DSEEDS=... -DCORPUS=... -DSEED_LIST=... -P run_fuzz_test.cmake -- <command>")
endif()

# Only the seeds: the working corpus grows with every run, and replaying
# it all would make each run longer than the last. libFuzzer skips empty
# files, so they are not counted.
file(GLOB seed_files LIST_DIRECTORIES false "${SEEDS}/*")
set(listed 0)
foreach(file ${seed_files})
  if(file MATCHES ",")
    message(FATAL_ERROR "libFuzzer cannot take a seed whose path holds a comma: ${file}")
  endif()
  file(SIZE "${file}" size)
  if(size GREATER 0)
    math(EXPR listed "${listed} + 1")
  endif()
endforeach()
if(listed EQUAL 0)
  message(FATAL_ERROR "no seeds in ${SEEDS}")
endif()
# No line end: libFuzzer would take it as part of the last file name.
string(REPLACE ";" "," seed_text "${seed_files}")
file(WRITE "${SEED_LIST}" "${seed_text}")

execute_process(COMMAND ${command} -seed_inputs=@${SEED_LIST} ${CORPUS}
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output ECHO_OUTPUT_VARIABLE
                ERROR_VARIABLE output ECHO_ERROR_VARIABLE)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzz target failed: ${result}")
endif()
# Where folders can be listed, libFuzzer also reads the working corpus:
# it reads at least the listed seeds.
if(NOT output MATCHES "INFO: seed corpus: files: ([0-9]+)")
  message(FATAL_ERROR "the fuzz target read no seeds (${listed} listed in ${SEED_LIST})")
endif()
if(CMAKE_MATCH_1 LESS listed)
  message(FATAL_ERROR "the fuzz target read ${CMAKE_MATCH_1} seeds of the ${listed} listed in ${SEED_LIST}")
endif()
