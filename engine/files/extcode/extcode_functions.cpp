// Binding functions of a loaded library by name (then with a leading '_')
// or by ordinal (a name of decimal digits), and handing a library that
// asks for it the address of the engine's compatibility routine table.
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/extcode/extcode_internal.h"
#include "platform/modules/library.h"
#include "zr/debug.h"
#include "zr/extcode.h"
#include "zr/manager.h"

namespace {
// Neither the engine's own module nor one it answers itself is a library
// handle: the engine's symbols are looked up in the global scope.
void *Lookup(ExtLibModule module, const char *name) {
  if (ExtIsBuiltInModule(module)) return ExtBuiltInFunction(module, name);
  return module == MgModuleHandle() ? platform::LibGlobalSymbol(name) : platform::LibSymbol(module, name);
}

bool IsOrdinal(const char *name) {
  if (!*name) return false;
  for (const char *p = name; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

void *ByOrdinal(ExtLibModule module, const char *name) {
  struct Table {
    uInt32 count;
    void *entries[1];
  };
  const auto *table = static_cast<const Table *>(Lookup(module, "ZROrdinalTable"));
  const unsigned long ordinal = strtoul(name, nullptr, 10);
  if (!table || ordinal == 0 || ordinal > table->count) return nullptr;
  return table->entries[ordinal - 1];
}

void *ByName(ExtLibModule module, const char *name) {
  void *found = Lookup(module, name);
  if (found) return found;
  DPrintf("LoadExternalFunc: %s: %s", name, "symbol not found");
  const std::string underscored = std::string("_") + name;
  found = Lookup(module, underscored.c_str());
  if (!found) DPrintf("LoadExternalFunc: %s: %s", underscored.c_str(), "symbol not found");
  return found;
}
}  // namespace

MgErr LoadExternalFunc(const char *name, ExtLibModule *module, void **function) {
  if (!function) return kErrArg;
  *function = nullptr;
  if (!name || !module || !*module) return kExtErrNoFunction;
  void *found = IsOrdinal(name) ? ByOrdinal(*module, name) : ByName(*module, name);
  if (!found) return kExtErrNoFunction;
  // The engine's own modules need no patching.
  if (*module != MgModuleHandle() && !ExtIsBuiltInModule(*module)) {
    typedef void (*Patch)(void *);
    if (auto patch = reinterpret_cast<Patch>(platform::LibSymbol(*module, "_PatchZRCOREGlobal")))
      patch(ExtCodeRoutineTable());
  }
  *function = found;
  return kErrNone;
}
