// Registration of the ActiveX container control libraries at OLE start.
// Each is loaded by file name from the engine's folder and its
// DllRegisterServer called; a library that is not there is skipped (this
// platform ships none). The libraries loaded stay loaded until OLE stops.
#include "zr/container_libraries.h"

#include "zr/extcode.h"

namespace {
const char *const kContainerLibraryNames[] = {"zraxcontainer.so", "zraxcontrols.so"};
constexpr int32 kContainerLibraryCount = int32(sizeof kContainerLibraryNames / sizeof kContainerLibraryNames[0]);
ExtLibModule gContainerLibraries[kContainerLibraryCount] = {};
}  // namespace

int32 RegisterContainerLibraries(void) {
  int32 registered = 0;
  for (int32 i = 0; i < kContainerLibraryCount; ++i) {
    if (gContainerLibraries[i]) continue;
    ExtLibModule module = nullptr;
    if (LoadEngineFolderLib(kContainerLibraryNames[i], &module) != kErrNone || !module) continue;
    void *entry = nullptr;
    if (LoadExternalFunc("DllRegisterServer", &module, &entry) == kErrNone && entry) {
      (void)reinterpret_cast<int32(__attribute__((stdcall)) *)(void)>(entry)();
      ++registered;
    }
    gContainerLibraries[i] = module;
  }
  return registered;
}

void UnregisterContainerLibraries(void) {
  for (ExtLibModule &module : gContainerLibraries) {
    if (module) UnloadExternalLib(module);
    module = nullptr;
  }
}
