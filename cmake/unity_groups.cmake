# zr_unity_groups(<target> <base folder> <sources...>): compiles the
# target's C++ files as unity builds, one per sub-folder of <base folder>
# (the files directly in it form one of their own), so that a group's
# members change only when its own folder does. A folder of more than
# ZR_UNITY_GROUP_SIZE files is split, in order of name, into chunks of
# nearly equal size. Files of other languages, and those marked
# SKIP_UNITY_BUILD_INCLUSION, are compiled alone. Nothing changes when
# ZR_UNITY_BUILD is off.
set(ZR_UNITY_GROUP_SIZE 16)

function(zr_unity_groups target base)
  if(NOT ZR_UNITY_BUILD)
    return()
  endif()
  set(keys)
  foreach(source IN LISTS ARGN)
    get_filename_component(extension ${source} LAST_EXT)
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT extension STREQUAL ".cpp" OR skip)
      continue()
    endif()
    file(RELATIVE_PATH relative ${base} ${source})
    get_filename_component(folder "${relative}" DIRECTORY)
    if(folder STREQUAL "")
      set(folder "top")
    endif()
    string(MAKE_C_IDENTIFIER "${folder}" key)
    list(APPEND keys ${key})
    list(APPEND members_${key} ${source})
  endforeach()
  list(REMOVE_DUPLICATES keys)
  foreach(key IN LISTS keys)
    list(SORT members_${key})
    list(LENGTH members_${key} count)
    math(EXPR chunks "(${count} + ${ZR_UNITY_GROUP_SIZE} - 1) / ${ZR_UNITY_GROUP_SIZE}")
    set(index 0)
    foreach(source IN LISTS members_${key})
      math(EXPR chunk "${index} * ${chunks} / ${count}")
      set_property(SOURCE ${source} PROPERTY UNITY_GROUP "${key}_${chunk}")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes a file included by a unity file for a header, and warns of
  # each test fixture in an anonymous namespace that a test derives from.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endfunction()
