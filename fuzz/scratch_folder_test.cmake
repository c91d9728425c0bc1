# Runs the scratch-folder probe, which aborts:
#   cmake -P scratch_folder_test.cmake -- <command of the probe>
# The probe must end by its abort after naming its folder, and once its
# output has ended (the folder's watcher holds it until it has removed the
# folder) the folder must be gone.
include(${CMAKE_CURRENT_LIST_DIR}/command_after_dashes.cmake)

execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE folder OUTPUT_STRIP_TRAILING_WHITESPACE)
if(result EQUAL 0 OR result EQUAL 1)
  message(FATAL_ERROR "the probe did not abort: ${result}")
endif()
if(NOT folder MATCHES "/zr-fuzz-")
  message(FATAL_ERROR "the probe named no scratch folder: '${folder}'")
endif()
if(EXISTS "${folder}")
  message(FATAL_ERROR "the scratch folder of an aborted target is left behind: ${folder}")
endif()
