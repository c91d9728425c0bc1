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

namespace {
// The loader's name of a module with its links resolved where they can be.
std::string ResolvedName(const char *loaderName) {
  char resolved[PATH_MAX];
  return realpath(loaderName, resolved) ? resolved : loaderName;
}

// The module that holds this code, as the loader placed it: it stays
// loaded while its own code runs, so its file is resolved once (start-up
// asks for it several times, and each resolution asks the system about
// every folder of the path).
struct OwnModule {
  const void *base = nullptr;
  std::string name;
};

const OwnModule &Own() {
  static const OwnModule own = [] {
    OwnModule module;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&ModuleFile), &info) && info.dli_fname) {
      module.base = info.dli_fbase;
      module.name = ResolvedName(info.dli_fname);
    }
    return module;
  }();
  return own;
}
}  // namespace

bool ModuleFile(const void *address, std::string *name) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return false;
  const OwnModule &own = Own();
  *name = own.base && info.dli_fbase == own.base ? own.name : ResolvedName(info.dli_fname);
  return true;
}

void ExitProcessNow(int code) { _exit(code); }
}  // namespace platform
