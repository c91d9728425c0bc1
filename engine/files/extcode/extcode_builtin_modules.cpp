// Libraries the engine answers itself. Callers load some system libraries
// of the drawing interface by their system names to bind a function that
// may be missing ("AlphaBlend" of "msimg32.dll"); here the platform
// layer has those functions, so loading such a name answers an entry of
// this table instead of a shared library, binding looks the function up in
// the entry, and unloading does nothing. Names compare without case, as
// the system that gave them compares them.
#include <strings.h>

#include <cstring>
#include <iterator>

#include "files/extcode/extcode_internal.h"
#include "platform/gdi/gdi.h"

namespace {
struct BuiltInFunction {
  const char *name;
  void *address;
};

struct BuiltInModule {
  const char *name;
  const BuiltInFunction *functions;
  size_t count;
};

const BuiltInFunction kImageFunctions[] = {
    {"AlphaBlend", reinterpret_cast<void *>(&platform::AlphaBlend)},
};

const BuiltInModule kModules[] = {
    {"msimg32.dll", kImageFunctions, std::size(kImageFunctions)},
};

const BuiltInModule *ModuleOf(ExtLibModule module) {
  for (const BuiltInModule &m : kModules)
    if (module == &m) return &m;
  return nullptr;
}
}  // namespace

ExtLibModule ExtBuiltInModule(const char *name) {
  for (const BuiltInModule &m : kModules)
    if (strcasecmp(m.name, name) == 0) return const_cast<BuiltInModule *>(&m);
  return nullptr;
}

bool ExtIsBuiltInModule(ExtLibModule module) { return ModuleOf(module) != nullptr; }

void *ExtBuiltInFunction(ExtLibModule module, const char *name) {
  const BuiltInModule *m = ModuleOf(module);
  if (!m) return nullptr;
  for (size_t i = 0; i < m->count; ++i)
    if (strcmp(m->functions[i].name, name) == 0) return m->functions[i].address;
  return nullptr;
}
