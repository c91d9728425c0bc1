// The special folders the loader's search path names, the symbolic folder
// names that stand for them in stored paths, and the ancestor test that
// keeps folder walkers out of loops. Only the folders below the library
// folder and the top-level VI's folder are known here.
#include <cstring>

#include "platform/file_identity.h"
#include "zr/files.h"
#include "zr/strings.h"
#include "zr/vi_search_path.h"

namespace {

struct SymbolicFolder {
  const char *name;  // matched letter case aside, lengths equal
  int32 kind;
};

// In the order in which names are matched. The run-time menu folder's
// name is stored short: its nine characters are what stored paths hold.
constexpr SymbolicFolder kSymbolicFolders[] = {
    {"<menus>", 0},  {"<corelib>", 1}, {"<userlib>", 8}, {"<drvlib>", 7},     {"<helpdir>", 3},
    {"<libdir>", 5}, {"<topvi>", 6},   {"<rtmenudi", 11}, {"<osdatadir>", 21},
};

Path gLibDir;    // NULL: the application's folder
Path gTopVIDir;  // NULL until the linker sets it

MgErr KeepCopy(Path *kept, Path folder) {
  if (!folder) return FDestroyPath(kept);
  Path copy = FEmptyPath(nullptr);
  if (!copy) return kErrMemFull;
  if (const MgErr err = FPathCpy(copy, folder)) {
    FDestroyPath(&copy);
    return err;
  }
  FDestroyPath(kept);
  *kept = copy;
  return kErrNone;
}

MgErr LibDirInto(Path out) {
  if (gLibDir) return FPathCpy(out, gLibDir);
  Path app = FEmptyPath(nullptr);
  if (!app) return kErrMemFull;
  MgErr err = FAppPath(app);
  if (!err) err = FPathCpy(out, app);
  FDestroyPath(&app);
  return err;
}

MgErr LibSubDirInto(const char *name, Path out) {
  if (const MgErr err = LibDirInto(out)) return err;
  uInt8 component[256];
  BytesToPStr(name, std::strlen(name), component);
  return FAppendName(out, component);
}

// The folder the symbolic name stands for, into out: false for a name that
// is not symbolic.
bool SymbolicKind(ConstPStr volume, int32 *kind) {
  for (const SymbolicFolder &entry : kSymbolicFolders) {
    uInt8 name[256];
    BytesToPStr(entry.name, std::strlen(entry.name), name);
    if (PStrCaseCmp(name, volume) == 0) {
      *kind = entry.kind;
      return true;
    }
  }
  return false;
}

// The identity of the path's folder or file, shortcuts resolved.
bool IdentityOf(Path path, platform::FileIdentity *identity) {
  char text[4096];
  return FPathToNativeText(path, text, int32(sizeof text), 1) == kErrNone &&
         platform::FileIdentityOf(text, identity) == 0;
}

}  // namespace

MgErr FGetSpecialDir(int32 kind, Path out) {
  if (!FIsAPathOrNotAPath(out)) return kErrArg;
  switch (kind) {
    case kSpecialDirCoreLib: return LibSubDirInto("corelib", out);
    case kSpecialDirLibDir: return LibDirInto(out);
    case kSpecialDirTopVI: return gTopVIDir ? FPathCpy(out, gTopVIDir) : kErrArg;
    case kSpecialDirDrvLib: return LibSubDirInto("drvlib", out);
    case kSpecialDirUserLib: return LibSubDirInto("userlib", out);
    default: return kErrNone;
  }
}

MgErr FSetLibDir(Path folder) { return KeepCopy(&gLibDir, folder); }
MgErr FSetTopVIDir(Path folder) { return KeepCopy(&gTopVIDir, folder); }

void DisposeSpecialDirs(void) {
  FDestroyPath(&gLibDir);
  FDestroyPath(&gTopVIDir);
}

Bool32 FResolveSymPath(Path path) {
  int32 type = 0;
  if (FGetPathType(path, &type) != kErrNone || (type != kPathAbsolute && type != kPathUNC)) return 0;
  uInt8 volume[256];
  int32 kind = 0;
  if (FDepth(path) < 1 || FNthName(path, 0, volume) != kErrNone || !SymbolicKind(volume, &kind)) return 0;
  Path real = FEmptyPath(nullptr);
  bool made = real && FGetSpecialDir(kind, real) == kErrNone && FIsAbsPath(real);
  const int32 depth = FDepth(path);
  for (int32 i = 1; made && i < depth; ++i) {
    uInt8 name[256];
    made = FNthName(path, i, name) == kErrNone && FAppendName(real, name) == kErrNone;
  }
  if (!made || FPathCpy(path, real) != kErrNone) (void)FNotAPath(path);
  FDestroyPath(&real);
  return 1;
}

int32 FPathIsInside(Path path, ConstPStr name) {
  PathHolder target(FEmptyPath(nullptr)), folder(FEmptyPath(nullptr));
  if (!target.get() || !folder.get() || FPathCpy(target.get(), path) != kErrNone) return 0;
  if (name) {
    if (FAppendName(target.get(), name) != kErrNone || FPathCpy(folder.get(), path) != kErrNone) return 0;
  } else if (FDirName(path, folder.get()) != kErrNone) {
    return 0;
  }
  platform::FileIdentity leadsTo;
  if (!IdentityOf(target.get(), &leadsTo)) return 0;
  // The folder and each of its ancestors up to the volume.
  for (;;) {
    platform::FileIdentity ancestor;
    if (IdentityOf(folder.get(), &ancestor) && ancestor == leadsTo) return 1;
    if (FDepth(folder.get()) <= 0 || FDirName(folder.get(), folder.get()) != kErrNone) return 0;
  }
}
