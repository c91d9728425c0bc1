# Fails when a source folder is missing from the README's map of the tree,
# or the map names a folder that is gone. Run as a test:
#   cmake -DSOURCE_DIR=<tree> -P check_tree_map.cmake
file(READ ${SOURCE_DIR}/README.md readme)
string(REGEX MATCH "## Source tree\n(.*)\n## " section "${readme}")
set(section "${CMAKE_MATCH_1}")
if(section STREQUAL "")
  message(FATAL_ERROR "README.md has no \"## Source tree\" section")
endif()

# Every folder of the engine down to its families, and the top-level ones.
file(GLOB top LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
file(GLOB engine_folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/engine/*)
file(GLOB engine_families LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/engine/*/*)
set(expected)
foreach(entry ${top} ${engine_folders} ${engine_families})
  if(IS_DIRECTORY ${SOURCE_DIR}/${entry} AND NOT entry MATCHES "^(build|\\.)")
    list(APPEND expected ${entry})
  endif()
endforeach()

# A folder whose families are mapped is covered by them.
set(missing)
foreach(folder ${expected})
  string(FIND "${section}" "    ${folder}/" at)
  if(at EQUAL -1)
    file(GLOB families LIST_DIRECTORIES true ${SOURCE_DIR}/${folder}/*)
    set(covered FALSE)
    foreach(family ${families})
      file(RELATIVE_PATH family ${SOURCE_DIR} ${family})
      string(FIND "${section}" "    ${family}/" family_at)
      if(NOT family_at EQUAL -1)
        set(covered TRUE)
      endif()
    endforeach()
    if(NOT covered)
      list(APPEND missing ${folder})
    endif()
  endif()
endforeach()

# Every folder the map names exists.
set(stale)
string(REGEX MATCHALL "\n    [a-z_/]+/" named "\n${section}")
foreach(entry ${named})
  string(STRIP "${entry}" entry)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${entry})
    list(APPEND stale ${entry})
  endif()
endforeach()

if(missing OR stale)
  message(FATAL_ERROR "README.md's source tree is out of date.\n  not mapped: ${missing}\n  gone: ${stale}")
endif()
