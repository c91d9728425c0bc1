/*
 * Copies two fields of uname's answer into strings that outlive the local buffer.
 */
#include "platform/system/os_release.h"

#include <sys/utsname.h>

namespace platform {
OsRelease CurrentOsRelease() {
  struct utsname names {};
  if (uname(&names) != 0) return OsRelease{};
  return OsRelease{names.sysname, names.release};
}
}  // namespace platform
