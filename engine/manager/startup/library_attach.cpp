// Load and unload hooks of libzrcore.so: what the engine does when the
// library is attached to and detached from a process.
#include <string>

#include "platform/modules/symbol_lookup.h"
#include "zr/manager.h"

namespace {
// The module handle is the library's load address.
__attribute__((constructor)) void EngineLibraryLoaded() {
  std::string name;
  uintptr_t base = 0;
  const bool found = platform::ModuleOfAddress(reinterpret_cast<const void *>(&EngineLibraryLoaded), &name, &base);
  // A failed attach is kept, and the engine's entry refuses to run.
  (void)MgAttach(found ? reinterpret_cast<void *>(base) : nullptr);
}

__attribute__((destructor)) void EngineLibraryUnloaded() { MgDetach(); }
}  // namespace
