// Load and unload hooks of libzrcore.so: what the engine does when the
// library is attached to and detached from a process.
#include <dlfcn.h>

#include "zr/manager.h"

namespace {
__attribute__((constructor)) void EngineLibraryLoaded() {
  Dl_info info{};
  void *module = dladdr(reinterpret_cast<void *>(&EngineLibraryLoaded), &info) ? info.dli_fbase : nullptr;
  // A failed attach is kept, and the engine's entry refuses to run.
  (void)MgAttach(module);
}

__attribute__((destructor)) void EngineLibraryUnloaded() { MgDetach(); }
}  // namespace
