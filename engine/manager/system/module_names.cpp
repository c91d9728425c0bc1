// File names of the engine's modules and the application name taken from
// them.
#include <cstring>
#include <string>

#include "platform/process/process.h"
#include "zr/debug.h"
#include "zr/manager.h"

namespace {
// The process's executable, asked of the system once: the file does not
// move while it runs, and start-up asks for it some thirty times. Empty
// when the system could not tell.
const std::string &ProgramName() {
  static const std::string program = [] {
    std::string name;
    return platform::ProgramFile(&name) ? name : std::string();
  }();
  return program;
}
}  // namespace

int32 GetLongModuleFileName(const void *module, char *buffer, int32 size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (module == nullptr) {
    // The process's executable: the launcher, or the program hosting us. A
    // name longer than the buffer is cut to it.
    const std::string &name = ProgramName();
    const size_t n = name.size() < size_t(size - 1) ? name.size() : size_t(size - 1);
    if (n == 0) return 0;
    memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return int32(n);
  }
  std::string name;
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
