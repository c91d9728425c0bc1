# zr_precompile_headers(<target> <header>...): with clang, the headers are
# parsed once for all of the target's C++ sources (its assembler sources
# are compiled as before). Standard headers are given as <name>, the
# project's by absolute path.
#
# Only clang: it reads from a precompiled header just the declarations an
# object uses, which halves the compile time of a typical engine object.
# GCC maps in the whole header state (50 MB for these headers, over 100 MB
# with the test framework's) for every object, which here costs more than
# parsing the headers does: measured over a sample of engine and test
# objects, GCC builds took longer with precompiled headers than without.
function(zr_precompile_headers target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  foreach(header ${ARGN})
    string(REPLACE ">" "$<ANGLE-R>" header "${header}")
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
endfunction()
