// The operating-system and processor check of early start-up.
#include <cpuid.h>
#include <cstdio>
#include <sys/utsname.h>

#include "zr/events.h"
#include "zr/manager.h"
#include "zr/strings.h"

namespace {
int32 gOSMajor = 0;
int32 gOSMinor = 0;
constexpr int32 kProcessorFamily386 = 3;

void Refuse(const char *message) {
  uInt8 text[256];
  CToPStr(message, text);
  WAlert(text);
}
}  // namespace

bool MgCheckOS(void) {
  struct utsname name {};
  if (uname(&name) == 0) sscanf(name.release, "%d.%d", &gOSMajor, &gOSMinor);
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) && ((eax >> 8) & 0xF) == kProcessorFamily386) {
    Refuse("This version of Zorrel runs only on a 486 or higher.");
    return false;
  }
  return true;
}

int32 MgOSMajorVersion(void) { return gOSMajor; }
int32 MgOSMinorVersion(void) { return gOSMinor; }
