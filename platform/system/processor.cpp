#include "platform/system/processor.h"

#include <cpuid.h>
#include <unistd.h>

namespace platform {
int ProcessorCount() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? int(count) : 1;
}

// Under a hypervisor each cpuid leaves the virtual machine and takes many
// times as long as a system call. The compiler's run-time library has
// already asked for the highest leaf as the library loaded: a processor it
// names Intel or AMD has leaf 1, so only leaf 1 is asked for. Any other
// processor is asked for both, as before.
int ProcessorFamily() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __builtin_cpu_init();
  if (__builtin_cpu_is("intel") || __builtin_cpu_is("amd"))
    __cpuid(1, eax, ebx, ecx, edx);
  else if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
    return 0;
  return int((eax >> 8) & 0xF);
}
}  // namespace platform
