// The special folders the loader's search path names, the symbolic folder
// names that stand for them in stored paths, and the ancestor test that
// keeps folder walkers out of loops. Only the folders below the library
// folder and the top-level VI's folder are known here.
//
// The library folder is set up at start-up from the launcher's folder: a
// launcher folder without a "corelib" folder is a run-time installation,
// whose engine and libraries live in its "engine" folder; the
// configuration's "libdir" may name another library folder.
#include <cstring>

#include "platform/file_identity.h"
#include "zr/config.h"
#include "zr/debug.h"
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
bool gEngineLayout;

const uInt8 kCoreLibName[] = "\007corelib";
const uInt8 kEngineFolderName[] = "\006engine";
const uInt8 kLibDirKey[] = "\006libdir";
const uInt8 kSuppressDialogKey[] = "\034suppressFileDlgForMissingVIs";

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

MgErr SetUpLibraryFolders(Path launcherFolder) {
  if (launcherFolder && !FIsAPath(launcherFolder)) return kErrArg;
  PathHolder app(FEmptyPath(nullptr)), corelib(FEmptyPath(nullptr));
  if (!app.get() || !corelib.get()) return kErrMemFull;
  MgErr err = launcherFolder ? FPathCpy(app.get(), launcherFolder) : FAppPath(app.get());
  if (!err) err = FPathCpy(corelib.get(), app.get());
  if (!err) err = FAppendName(corelib.get(), kCoreLibName);
  if (err) return err;
  gEngineLayout = FExists(corelib.get()) != 2;
  if (gEngineLayout) {
    DPrintf("no corelib folder beside the launcher: the engine folder holds the libraries");
    if (const MgErr e = FAppendName(app.get(), kEngineFolderName)) return e;
  }
  PathHolder configured;
  const bool useConfigured = CfgGetDefault(kCfgPath, kLibDirKey, configured.out()) == kErrNone && configured.get() &&
                             FIsAbsPath(configured.get()) && FExists(configured.get()) == 2;
  if (const MgErr e = FSetLibDir(useConfigured ? configured.get() : app.get())) return e;
  int32 suppress = 0;
  (void)CfgGetDefault(kCfgBool, kSuppressDialogKey, &suppress);  // missing: dialogs allowed
  SetAppHasCoreLib(!gEngineLayout);
  SetAppSuppressesMissingVIDialog(gEngineLayout || suppress != 0);
  return kErrNone;
}

bool AppEngineLayout(void) { return gEngineLayout; }

MgErr FGetVILibPath(Path out) { return FGetSpecialDir(kSpecialDirCoreLib, out); }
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
