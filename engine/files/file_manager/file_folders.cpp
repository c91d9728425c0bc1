// The folders of the system as paths: the current folder, the private
// temporary folder, and the folders of the application program and of the
// engine library, and folders named by the configuration.
#include <string>

#include "platform/files/file_names.h"
#include "platform/files/file_system.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/files.h"
#include "zr/manager.h"

namespace {
MgErr EngineTextToPath(const std::string &text, Path *path) {
  return FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), path);
}


// A module's file name in the engine's code page; "" when unknown.
std::string ModuleFileName(const void *module) {
  char name[4096];
  std::string text;
  // A null module stands for the running program. A failed lookup and a failed conversion both end
  // as "", so callers test for empty text instead of an error code.
  if (GetLongModuleFileName(module, name, sizeof name) <= 0 || !platform::FileNameFromSystem(name, &text)) return "";
  return text;
}

MgErr FolderOfModule(const void *module, Path *path) {
  const std::string name = ModuleFileName(module);
  if (name.empty()) return kErrNotFound;
  if (MgErr err = EngineTextToPath(name, path)) return err;
  // The path is both source and result: /opt/app/run is cut to /opt/app in place.
  return FDirName(*path, *path);
}
}  // namespace

MgErr FNativeTextToPath(const char *system, Path *path) {
  std::string text;
  // System text must be brought into the engine's code page before it is parsed as a path; a name
  // that has no form there is refused with kErrArg.
  if (!platform::FileNameFromSystem(system, &text)) return kErrArg;
  return EngineTextToPath(text, path);
}

MgErr FCurrentDirPath(Path *path) {
  if (!path) return kErrArg;
  std::string cwd;
  if (platform::CurrentFolder(&cwd) != 0 || cwd.empty()) return kErrNotFound;
  return FNativeTextToPath(cwd.c_str(), path);
}

MgErr FGetTempDir(Path *path) {
  if (!path) return kErrArg;
  std::string folder;
  if (platform::PrivateTempFolder(&folder) != 0) return kErrNotFound;
  return FNativeTextToPath(folder.c_str(), path);
}

// Programs here carry no extension, so the name is not checked for one.
MgErr FAppCStr(char *buffer, int32 size) {
  if (!buffer || size <= 0) return kErrNone;
  const std::string name = ModuleFileName(nullptr);
  // Leaves room for the NUL: with size 8, a 20-byte name gives n = 7 and the NUL goes to
  // buffer[7]. An unknown name gives an empty string, still with kErrNone.
  const size_t n = name.size() < size_t(size) ? name.size() : size_t(size) - 1;
  name.copy(buffer, n);
  buffer[n] = '\0';
  return kErrNone;
}

MgErr FAppExePath(Path *path) {
  if (!path) return kErrArg;
  const std::string name = ModuleFileName(nullptr);
  if (name.empty()) return kErrNotFound;
  return EngineTextToPath(name, path);
}

MgErr FAppPath(Path path) {
  if (!path) return kErrArg;
  Path held = path;
  return FolderOfModule(nullptr, &held);
}

MgErr FEngineDirPath(Path *path) {
  if (!path) return kErrArg;
  // The function's own address lies inside the engine library, which is how the module is found
  // without knowing its name.
  return FolderOfModule(reinterpret_cast<const void *>(&FEngineDirPath), path);
}

MgErr FTargetsFolderPath(Path *path) {
  if (!path) return kErrArg;
  if (MgErr err = FolderOfModule(nullptr, path)) return err;
  // Pascal strings with the length written by hand: 8 for "resource", 0x0E = 14 for "Zorrel
  // targets". Change the length byte together with the text.
  const uInt8 resource[] = "\x08resource";
  const uInt8 targets[] = "\x0EZorrel targets";
  if (MgErr err = FAppendName(*path, resource)) return err;
  return FAppendName(*path, targets);
}

MgErr FGetConfigFolder(int32 token, Path *path, Path fallback) {
  if (!path) return kErrArg;
  ConstPStr key = GetConfigTokenName(token);
  // A token without a name is treated like a missing entry, with no lookup.
  const MgErr err = key[0] ? CfgGetDefault(kCfgPath, key, path) : kErrCfgMissing;
  if (err == kErrCfgMemory) return kErrMemFull;
  if (err == kErrNone && FExists(*path) == 2) return kErrNone;
  // Without a fallback the answer is kErrNone even if no existing folder was found, so that result
  // alone does not prove *path names one.
  if (!fallback) return kErrNone;
  if (*path) return FPathCpy(*path, fallback);
  // *path is null here. It is assigned only once FPathToPath has succeeded on the local copy, so a
  // failure leaves it null.
  Path copy = fallback;
  if (FPathToPath(&copy) != kErrNone) return kErrMemFull;
  *path = copy;
  return kErrNone;
}
