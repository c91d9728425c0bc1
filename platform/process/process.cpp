#include "platform/process/process.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {
int ProcessId() { return int(getpid()); }

bool ProgramFile(std::string *name) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0) return false;
  name->assign(buffer, size_t(n));
  return true;
}

bool ModuleFile(const void *address, std::string *name) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return false;
  char resolved[PATH_MAX];
  *name = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
  return true;
}

void ExitProcessNow(int code) { _exit(code); }
}  // namespace platform
