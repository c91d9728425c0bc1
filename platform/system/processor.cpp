#include "platform/system/processor.h"

#include <cpuid.h>
#include <unistd.h>

namespace platform {
int ProcessorCount() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? int(count) : 1;
}

int ProcessorFamily() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  return int((eax >> 8) & 0xF);
}
}  // namespace platform
