# Toolchain for the 32-bit x86 engine: the host's gcc with -m32 against
# Debian's i386 multiarch libraries. When the kernel cannot run 32-bit
# programs and binfmt_misc does not hand them to an emulator, or when
# ZR_FORCE_QEMU is set, tests run through qemu-i386. ZR_I386_EMULATED tells
# the build whether its programs run under the emulator.

# gcc unless the configuration names another compiler (the fuzz build
# uses clang).
if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER gcc)
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER g++)
endif()
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# The i686 instruction set, tuned for the processors that run it today:
# tuned for the i686 itself, copies and fills of unknown length become
# inline `rep movsb` and `rep stosl`, slow on today's processors for
# short lengths and run one byte or word per step by the emulator, where
# a call to the C library's memcpy and memset moves whole blocks.
set(ZR_I386_FLAGS "-m32 -march=i686 -mtune=generic -fno-omit-frame-pointer -pthread -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_C_FLAGS_INIT "${ZR_I386_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ZR_I386_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "${ZR_I386_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -pthread")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32 -pthread")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32 -pthread")

set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
list(APPEND CMAKE_PREFIX_PATH "/usr/lib/i386-linux-gnu/cmake")

# ZR_FORCE_QEMU=1 (in the environment, or as a cache setting) runs every
# test program through qemu-i386 even where the kernel runs 32-bit programs
# itself, so that the emulated mode can be tried on any machine. The
# environment, when it names it, wins over what the tree was configured with.
if(DEFINED ENV{ZR_FORCE_QEMU})
  set(ZR_FORCE_QEMU "$ENV{ZR_FORCE_QEMU}" CACHE BOOL "Run the tests through qemu-i386" FORCE)
elseif(NOT DEFINED ZR_FORCE_QEMU)
  set(ZR_FORCE_QEMU OFF CACHE BOOL "Run the tests through qemu-i386")
endif()

# Probe once whether a 32-bit program runs here.
if(NOT DEFINED ZR_I386_RUNS_NATIVELY)
  set(_probe_dir "${CMAKE_BINARY_DIR}/i386-probe")
  file(MAKE_DIRECTORY "${_probe_dir}")
  file(WRITE "${_probe_dir}/probe.c" "int main(void){return sizeof(void*)==4?0:1;}\n")
  execute_process(COMMAND gcc -m32 "${_probe_dir}/probe.c" -o "${_probe_dir}/probe"
                  RESULT_VARIABLE _cc_rc OUTPUT_QUIET ERROR_QUIET)
  set(_runs FALSE)
  if(_cc_rc EQUAL 0)
    execute_process(COMMAND "${_probe_dir}/probe" RESULT_VARIABLE _run_rc OUTPUT_QUIET ERROR_QUIET)
    if(_run_rc EQUAL 0)
      set(_runs TRUE)
    endif()
  endif()
  set(ZR_I386_RUNS_NATIVELY ${_runs} CACHE INTERNAL "32-bit programs start without an emulator")
endif()

# Whether i386 programs run under the emulator: forced, started through it
# by ctest, or handed to it by binfmt_misc (whose handler the kernel tries
# before its own 32-bit loader).
set(_binfmt_qemu FALSE)
if(EXISTS /proc/sys/fs/binfmt_misc/qemu-i386)
  file(READ /proc/sys/fs/binfmt_misc/qemu-i386 _binfmt_entry)
  if(_binfmt_entry MATCHES "^enabled")
    set(_binfmt_qemu TRUE)
  endif()
endif()
if(ZR_FORCE_QEMU OR NOT ZR_I386_RUNS_NATIVELY)
  find_program(ZR_QEMU_I386 qemu-i386 REQUIRED)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR i686)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${ZR_QEMU_I386}")
  set(ZR_I386_EMULATED TRUE)
elseif(_binfmt_qemu)
  set(ZR_I386_EMULATED TRUE)
else()
  set(ZR_I386_EMULATED FALSE)
endif()

# The environment of test programs under the emulator. qemu hands out guest
# addresses downwards and reuses a freed range only after it has reached
# the bottom; it then goes on from the top of its address space. The
# sanitizer covers only the lower 3 GB of a 32-bit process (it leaves the
# top one to the kernel) and stops with "CHECK failed: AddrIsInMem" on the
# first block mapped above: programs that map and unmap large blocks get
# there soon. So the guest's address space ends below 3 GB (a block ending
# at 3 GB exactly trips the same check when it is unmapped).
if(ZR_I386_EMULATED)
  set(ZR_EMULATOR_ENVIRONMENT "QEMU_RESERVED_VA=0xbfff0000")
else()
  set(ZR_EMULATOR_ENVIRONMENT "")
endif()
