// The operating system's name and version for reports and failure logs.
#include <sys/utsname.h>

#include "zr/strings.h"
#include "zr/ui_services.h"

void WGetOSName(PStr out) {
  if (!out) return;
  struct utsname names;
  CToPStr(uname(&names) == 0 ? names.sysname : "", out);
}

void WGetOSVersion(PStr out) {
  if (!out) return;
  struct utsname names;
  CToPStr(uname(&names) == 0 ? names.release : "", out);
}
