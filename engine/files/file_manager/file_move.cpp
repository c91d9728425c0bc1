// Moving, copying and removing files and folders. Moving never replaces an
// existing destination (10) and works across file systems by copying.
// Before a folder is moved or removed, a current folder inside it is moved
// to the folder's parent, so the process does not hold on to it.
#include <cstring>
#include <string>

#include "files/file_manager/native_name_buffer.h"
#include "platform/files/file_system.h"
#include "zr/debug.h"

namespace {
// Moves the current folder out of the folder named, when it lies inside.
void LeaveFolder(const char *folder, const char *nativeParentOf) {
  std::string cwd;
  if (platform::CurrentFolder(&cwd) != 0) return;
  const size_t n = std::strlen(folder);
  if (cwd.compare(0, n, folder) != 0 || (cwd.size() > n && cwd[n] != '/')) return;
  std::string parent(nativeParentOf);
  const size_t slash = parent.rfind('/');
  parent = slash == 0 ? "/" : parent.substr(0, slash);
  if (int error = platform::SetCurrentFolder(parent.c_str()))
    DInternalWarn("failed to preprocess move file %s, error %d", folder, error);
}
}  // namespace

MgErr FMove(Path from, Path to) {
  if (!FIsAbsPath(from) || !FIsAbsPath(to) || FDepth(from) < 2 || FDepth(to) < 1) return kErrArg;
  NativeName source, destination;
  if (MgErr err = source.From(from)) return err;
  if (MgErr err = destination.From(to)) return err;
  LeaveFolder(source.text, source.text);
  return FErrnoToMgErr(platform::RenameNoReplace(source.text, destination.text), 0);
}

MgErr FCopy(Path from, Path to) {
  if (!FIsAbsPath(from) || FDepth(from) < 2 || !FIsAbsPath(to) || FDepth(to) < 2) return kErrArg;
  NativeName source, destination;
  if (MgErr err = source.From(from)) return err;
  if (MgErr err = destination.From(to)) return err;
  return FErrnoToMgErr(platform::CopyFileTo(source.text, destination.text), 0);
}

MgErr FRemove(Path path) {
  if (!FIsAbsPath(path) || FDepth(path) < 2) return kErrArg;
  NativeName name;
  if (MgErr err = name.From(path, false)) return err;
  platform::FileStatus status;
  if (platform::FileStatusOf(name.text, false, &status) == 0 && status.folder) LeaveFolder(name.text, name.text);
  return FErrnoToMgErr(platform::RemoveEntry(name.text), 0);
}

MgErr FNewDir(Path path, int32) {
  if (!FIsAbsPath(path) || FDepth(path) < 2) return kErrArg;
  uInt8 last[256];
  if (FNamePtr(path, last) || FileNameChk(last, nullptr, 0, nullptr) != 0) return kErrArg;
  NativeName name;
  if (MgErr err = name.From(path)) return err;
  return FErrnoToMgErr(platform::MakeFolder(name.text), 0);
}

MgErr FNewDirTree(Path path) {
  switch (FExists(path)) {
    case 2: return kErrNone;
    case 1: return kErrGeneric;
    default: break;
  }
  if (!FIsAbsPath(path) || FDepth(path) < 2) return kErrArg;
  Path parent = FEmptyPath(nullptr);
  if (!parent) return kErrMemFull;
  MgErr err = FDirName(path, parent);
  if (!err) err = FNewDirTree(parent);
  FDestroyPath(&parent);
  if (err) return err;
  return FNewDir(path, FGetDefPerm(0777));
}
