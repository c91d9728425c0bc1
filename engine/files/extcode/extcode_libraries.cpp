// Loading and unloading outside libraries. "Zorrel" names the engine
// itself, and a few system library names name libraries the engine answers
// itself (extcode_builtin_modules.cpp). A bare name is looked for beside
// the engine first (without changing the process's current folder, which
// other threads rely on), then where the system looks for libraries. A
// failed load is classified: 7 missing, 12 wrong format, 13 present but
// not loadable (a missing dependency), 42 anything else.
#include <cstring>
#include <string>

#include "files/extcode/extcode_internal.h"
#include "platform/files/file_system.h"
#include "platform/modules/library.h"
#include "zr/debug.h"
#include "zr/extcode.h"
#include "zr/files.h"
#include "zr/fpu.h"
#include "zr/manager.h"
#include "zr/strings.h"

namespace {
constexpr const char *kEngineName = "Zorrel";

std::string EngineFolder() {
  PathHolder folder;
  char text[4096];
  if (FEngineDirPath(folder.out()) || FPathToNativeText(folder.get(), text, sizeof text, 0)) return std::string();
  return text;
}

bool IsFile(const std::string &name) {
  platform::FileStatus status;
  return platform::FileStatusOf(name.c_str(), true, &status) == 0 && status.regular;
}

MgErr FromFailure(platform::LibFailure failure) {
  switch (failure) {
    case platform::LibFailure::kMissing:
      return kErrNotFound;
    case platform::LibFailure::kWrongFormat:
      return kExtErrWrongFormat;
    case platform::LibFailure::kDependency:
      return kExtErrNotLoadable;
    default:
      return kErrGeneric;
  }
}
}  // namespace

MgErr LoadExternalLib(const char *name, ExtLibModule *module, PStr errorText) {
  if (errorText) errorText[0] = 0;
  if (!module) return kErrArg;
  *module = nullptr;
  if (!name || !*name) return kErrArg;
  if (strcmp(name, kEngineName) == 0) {
    *module = MgModuleHandle();
    if (*module) return kErrNone;
    DPrintf("Can't get program handle \"Zorrel\"");
    return kErrNotSupported;
  }
  if (ExtLibModule builtIn = ExtBuiltInModule(name)) {
    *module = builtIn;
    return kErrNone;
  }
  std::string file = name;
  if (!strchr(name, '/')) {
    const std::string folder = EngineFolder();
    if (!folder.empty() && IsFile(folder + "/" + name)) file = folder + "/" + name;
  }
  platform::LibFailure failure;
  char message[512];
  void *library = platform::LibOpen(file.c_str(), &failure, message, sizeof message);
  FPUReset();
  if (!library) {
    DPrintf("LoadExternalLib: LoadLibrary \"%s\": error = %s", name, message);
    return FromFailure(failure);
  }
  *module = library;
  SetZRCOREModule(library);
  return kErrNone;
}

MgErr LoadExternalLibByPath(Path path, ExtLibModule *module, PStr errorText) {
  if (module) *module = nullptr;
  if (errorText) errorText[0] = 0;
  char text[4096];
  if (!path || FPathToNativeText(path, text, sizeof text, 1)) return kErrMemFull;
  if (!IsFile(text)) return kErrNotFound;
  return LoadExternalLib(text, module, errorText);
}

MgErr LoadEngineFolderLib(const char *name, ExtLibModule *module) {
  if (module) *module = nullptr;
  const std::string folder = EngineFolder();
  if (folder.empty() || !name) return kErrMemFull;
  // A library the engine folder does not hold is absent, not a failure to
  // load: nothing is traced for it.
  const std::string path = folder + "/" + name;
  if (!IsFile(path)) return kErrNotFound;
  return LoadExternalLib(path.c_str(), module, nullptr);
}

void UnloadExternalLib(ExtLibModule module) {
  if (!module || module == MgModuleHandle() || ExtIsBuiltInModule(module)) return;
  if (platform::LibClose(module)) DPrintf("Unload Library Failed Errno=%d", -1);
}

void SetZRCOREModule(ExtLibModule module) {
  if (!module || module == MgModuleHandle() || ExtIsBuiltInModule(module)) return;
  typedef void (*Setter)(void *);
  if (auto set = reinterpret_cast<Setter>(platform::LibSymbol(module, "SetZRCOREModule"))) {
    set(MgModuleHandle());
    FPUReset();
  }
}
