// File names of the engine's modules and the application name taken from
// them.
#include <cstring>
#include <string>

#include "platform/process/process.h"
#include "zr/debug.h"
#include "zr/manager.h"

int32 GetLongModuleFileName(const void *module, char *buffer, int32 size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  std::string name;
  if (module == nullptr) {
    // The process's executable: the launcher, or the program hosting us. A
    // name longer than the buffer is cut to it.
    if (!platform::ProgramFile(&name)) return 0;
    const size_t n = name.size() < size_t(size - 1) ? name.size() : size_t(size - 1);
    if (n == 0) return 0;
    memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return int32(n);
  }
  if (!platform::ModuleFile(module, &name) || name.size() >= size_t(size)) return 0;
  memcpy(buffer, name.c_str(), name.size() + 1);
  return int32(name.size());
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
