// The operating system's name and version for reports and failure logs.
#include "platform/system/os_release.h"
#include "zr/strings.h"
#include "zr/ui_services.h"

void WGetOSName(PStr out) {
  if (!out) return;
  CToPStr(platform::CurrentOsRelease().name.c_str(), out);
}

void WGetOSVersion(PStr out) {
  if (!out) return;
  CToPStr(platform::CurrentOsRelease().release.c_str(), out);
}
