// File names of the engine's modules and the application name taken from
// them.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

#include "zr/debug.h"
#include "zr/manager.h"

int32 GetLongModuleFileName(const void *module, char *buffer, int32 size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (module == nullptr) {
    // The process's executable: the launcher, or the program hosting us.
    const ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
    if (n <= 0) return 0;
    buffer[n] = '\0';
    return int32(n);
  }
  Dl_info info{};
  if (!dladdr(module, &info) || !info.dli_fname) return 0;
  char resolved[4096];
  const char *name = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
  const size_t length = strlen(name);
  if (length >= size_t(size)) return 0;
  memcpy(buffer, name, length + 1);
  return int32(length);
}

void MgAppNameFromModule(const void *module, char *out) {
  char name[4096];
  const int32 length = GetLongModuleFileName(module, name, sizeof name);
  if (length <= 6) DWarn("GetModuleFileName failed");
  const char *slash = strrchr(name, '/');
  const char *base = slash ? slash + 1 : name;
  // The extension is dropped only when the file name has one.
  const char *dot = strrchr(base, '.');
  const size_t baseLength = dot && dot > base ? size_t(dot - base) : strlen(base);
  const size_t n = baseLength < 255 ? baseLength : 255;
  memcpy(out, base, n);
  out[n] = '\0';
}
