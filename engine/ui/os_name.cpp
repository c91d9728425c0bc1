// The operating system's name and version for reports and failure logs.
#include <sys/utsname.h>

#include <cstring>

#include "zr/ui_services.h"

namespace {
void SetPStr(PStr out, const char *text) {
  const size_t n = strnlen(text, 255);
  out[0] = uInt8(n);
  memcpy(out + 1, text, n);
}
}  // namespace

void WGetOSName(PStr out) {
  if (!out) return;
  struct utsname names;
  SetPStr(out, uname(&names) == 0 ? names.sysname : "");
}

void WGetOSVersion(PStr out) {
  if (!out) return;
  struct utsname names;
  SetPStr(out, uname(&names) == 0 ? names.release : "");
}
