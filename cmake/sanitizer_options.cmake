# zr_add_sanitizer_options(<program> [<ASan options>]): in a sanitizer
# build, builds the sanitizers' run-time options into the program. Where
# i386 programs run under the emulator, LeakSanitizer is turned off (it
# hangs there) and AddressSanitizer's quarantine is kept small, as the
# 32-bit guest's address space is; options given here come after those.
function(zr_add_sanitizer_options target)
  if(NOT ZR_SANITIZE)
    return()
  endif()
  set(ZR_ASAN_OPTIONS "")
  if(ZR_I386_EMULATED)
    set(ZR_ASAN_OPTIONS "detect_leaks=0:quarantine_size_mb=64")
  endif()
  foreach(option ${ARGN})
    if(ZR_ASAN_OPTIONS)
      string(APPEND ZR_ASAN_OPTIONS ":")
    endif()
    string(APPEND ZR_ASAN_OPTIONS "${option}")
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/sanitizer_options/${target}.c)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/sanitizer_options.c.in ${source} @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()
