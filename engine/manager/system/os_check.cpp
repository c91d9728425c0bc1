// The operating-system and processor check of early start-up.
#include <cstdio>

#include "platform/system/os_release.h"
#include "platform/system/processor.h"
#include "zr/events.h"
#include "zr/manager.h"
#include "zr/strings.h"

namespace {
// MgCheckOS fills this pair and the two getters at the end only read it, so both answer 0 until
// the check has run.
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
  // Parsing stops after the second number: a release of 6.1.0-13 gives 6 and 1. A part that cannot
  // be read keeps its earlier value.
  sscanf(platform::CurrentOsRelease().release.c_str(), "%d.%d", &gOSMajor, &gOSMinor);
  if (platform::ProcessorFamily() == kProcessorFamily386) {
    Refuse("This version of Zorrel runs only on a 486 or higher.");
    return false;
  }
  return true;
}

int32 MgOSMajorVersion(void) { return gOSMajor; }
int32 MgOSMinorVersion(void) { return gOSMinor; }
