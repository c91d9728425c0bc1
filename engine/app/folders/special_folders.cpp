// The special folders: determined at start-up, kept until shutdown, and
// answered by kind.
//
// Start-up (SetUpFolders) works from the launcher's folder: a launcher
// folder without a "corelib" folder is a run-time installation, whose
// engine and libraries live in its "engine" folder, and that folder is the
// application folder. The library folder is the configuration's "libdir"
// when that names an existing folder, else the application folder; the
// folders below it are kept with it and replaced whenever it is; the
// "blocks" folder lies below the engine library's own folder. Some
// folders may be moved by a configuration token; the user's data folder is
// made when missing; the shared folders come from the machine key store.
// Start-up also reads the palette sets and places the status log in the
// temporary folder.
//
// Three folders are made on first use and cached: the library folder's
// "drvlib", "userlib" and "resource" (the last shared by two kinds). The
// VXIplug&play, IVI and plug-in control folders are looked up on each
// call.
#include <string>

#include "platform/process/environment.h"
#include "platform/files/file_system.h"
#include "platform/registry/registry_folder_text.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/files.h"
#include "zr/headless.h"
#include "zr/shortcuts.h"
#include "zr/special_folders.h"
#include "zr/strings.h"
#include "zr/vi_search_path.h"

namespace {

constexpr int32 kKindCount = 27;

// Indexed by kind: the kept folders, and the cached "drvlib" (7) and
// "userlib" (8). NULL: not known.
Path gFolders[kKindCount];
Path gResourceDir;  // library folder + "resource", cached
Path gTemplatesDir;
Path gBlocksDir;
Path gTempDir;
Path gDefaultDataDir;
Path gStatusLogPath;
bool gEngineLayout;

// The kinds that are kept rather than made on request.
bool IsKeptKind(int32 kind) {
  switch (kind) {
    case kSpecialDirMenus: case kSpecialDirCoreLib: case kSpecialDirCtrlLib: case kSpecialDirHelp:
    case kSpecialDirProject: case kSpecialDirLibDir: case kSpecialDirTopVI: case kSpecialDirRunTimeMenus:
    case kSpecialDirTools: case kSpecialDirPDA: case kSpecialDirErrors: case kSpecialDirRVI:
    case kSpecialDirExamples: case kSpecialDirUserData: case kSpecialDirShared:
      return true;
    default:
      return false;
  }
}

// The library sub-folders that are replaced with the library folder.
struct LibrarySubFolder {
  Path *kept;
  const uInt8 *name;
};
const LibrarySubFolder kLibrarySubFolders[] = {
    {&gFolders[kSpecialDirCoreLib], reinterpret_cast<const uInt8 *>("\007corelib")},
    {&gFolders[kSpecialDirCtrlLib], reinterpret_cast<const uInt8 *>("\007ctrllib")},
    {&gFolders[kSpecialDirHelp], reinterpret_cast<const uInt8 *>("\004help")},
    {&gFolders[kSpecialDirProject], reinterpret_cast<const uInt8 *>("\007project")},
    {&gTemplatesDir, reinterpret_cast<const uInt8 *>("\011templates")},
    {&gFolders[kSpecialDirRunTimeMenus], reinterpret_cast<const uInt8 *>("\007rtmenus")},
    {&gFolders[kSpecialDirTools], reinterpret_cast<const uInt8 *>("\005tools")},
};

// The folders the configuration may move: token, kind, default name below
// the library folder.
struct MovableFolder {
  int32 token;
  int32 kind;
  const uInt8 *name;
};
const MovableFolder kMovableFolders[] = {
    {284, kSpecialDirPDA, reinterpret_cast<const uInt8 *>("\003PDA")},
    {345, kSpecialDirRVI, reinterpret_cast<const uInt8 *>("\003rvi")},
    {346, kSpecialDirExamples, reinterpret_cast<const uInt8 *>("\010examples")},
    {176, kSpecialDirMenus, reinterpret_cast<const uInt8 *>("\005menus")},
    {401, kSpecialDirUserLib, reinterpret_cast<const uInt8 *>("\007userlib")},
};
constexpr int32 kDefaultDataToken = 2;
constexpr int32 kUserDataToken = 363;
constexpr int32 kTempToken = 1;

const uInt8 kCoreLibName[] = "\007corelib";
const uInt8 kEngineFolderName[] = "\006engine";
const uInt8 kBlocksName[] = "\006blocks";
const uInt8 kStatusLogName[] = "\014ZRStatus.txt";
const uInt8 kDrvLibName[] = "\006drvlib";
const uInt8 kUserLibName[] = "\007userlib";
const uInt8 kResourceName[] = "\010resource";
const uInt8 kObjMgrName[] = "\006objmgr";
const uInt8 kBuiltInVIsName[] = "\012BuiltInVIs";
const uInt8 kPlugInControlsName[] = "\016PlugInControls";
const uInt8 kUserDataNames[][32] = {"\017Keplo Creations", "\006Sprell"};
const uInt8 kLibDirKey[] = "\006libdir";
const uInt8 kSuppressDialogKey[] = "\034suppressFileDlgForMissingVIs";

constexpr char kVxiPnpVariable[] = "VXIPNPPATH";
constexpr char kVxiPnpKey[] = "SOFTWARE\\VXIPNP_Alliance\\VXIPNP\\CurrentVersion";
constexpr char kVxiPnpDefault[] = "C:\\Vxipnp";
constexpr char kIviKey[] = "SOFTWARE\\IVI";
constexpr char kIviValue[] = "IVIStandardRootDir";
constexpr char kInstallerKey[] = "SOFTWARE\\Marlix\\Common\\Installer";
constexpr char kSharedValue[] = "QJSHAREDDIR";
constexpr char kErrorsValue[] = "QJERRORSDIR";
constexpr char kSharedDefault[] = "C:\\Program Files\\Marlix\\shared";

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

MgErr CopyKept(Path kept, Path out) { return kept ? FPathCpy(out, kept) : kErrArg; }

MgErr TextToPathInto(const std::string &text, Path out) {
  PathHolder made;
  if (const MgErr err = FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), made.out()))
    return err;
  return FPathCpy(out, made.get());
}

// The VXIplug&play installation's folder: the environment's, the key
// store's, else the default; then its system sub-folder of this family.
MgErr VxiPnpFolderInto(int32 kind, Path out) {
  std::string text;
  if (!platform::EnvironmentValue(kVxiPnpVariable, &text) &&
      !platform::RegReadFolderText(platform::kRegLocalMachine, kVxiPnpKey, kVxiPnpVariable, &text))
    text = kVxiPnpDefault;
  // The operating-system family here is the NT family.
  const uInt8 *sub = kind == kSpecialDirVxiPnp ? reinterpret_cast<const uInt8 *>("\005WINNT")
                                               : reinterpret_cast<const uInt8 *>("\006GWINNT");
  PathHolder folder(FEmptyPath(nullptr));
  if (!folder.get()) return kErrMemFull;
  if (const MgErr err = TextToPathInto(text, folder.get())) return err;
  if (const MgErr err = FAppendName(folder.get(), sub)) return err;
  return FPathCpy(out, folder.get());
}

MgErr IviRootInto(Path out) {
  std::string text;
  if (!platform::RegReadFolderText(platform::kRegLocalMachine, kIviKey, kIviValue, &text)) return kErrNotSupported;
  return TextToPathInto(text, out);
}

// A folder below a cached or computed one, built aside so out is touched
// only on success.
MgErr SubFolderInto(Path out, const uInt8 *name, MgErr (*base)(Path)) {
  PathHolder folder(FEmptyPath(nullptr));
  if (!folder.get()) return kErrMemFull;
  if (const MgErr err = base(folder.get())) return err;
  if (const MgErr err = FAppendName(folder.get(), name)) return err;
  return FPathCpy(out, folder.get());
}

MgErr ResourceDirInto(Path out) { return FGetCachedSubPath(&gResourceDir, FGetLibDir, kResourceName, out); }

// The key store's folder value as a path of an existing folder; NULL when
// it is missing, not text, too long or names no folder.
Path RegistryFolder(const char *value, const char *fallback) {
  std::string text;
  if (!platform::RegReadFolderText(platform::kRegLocalMachine, kInstallerKey, value, &text)) {
    if (!fallback) return nullptr;
    text = fallback;
  }
  Path folder = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &folder) != kErrNone ||
      FExists(folder) != 2)
    FDestroyPath(&folder);
  return folder;
}

// The configuration's folder of the token, else the default.
MgErr KeepConfigFolder(int32 token, Path *kept, Path fallback) {
  const MgErr err = FGetConfigFolder(token, kept, fallback);
  if (err) FDestroyPath(kept);
  return err;
}

// The user's data folder: the documents folder's "Keplo Creations/Sprell"
// unless the configuration names another, made when missing. The result
// is the documents folder's lookup.
MgErr SetUpUserDataFolder() {
  PathHolder fallback(FEmptyPath(nullptr));
  if (!fallback.get()) return kErrMemFull;
  const MgErr lookup = GetDocumentsFolder(fallback.get());
  if (lookup) return lookup;
  for (const uInt8 *name : {kUserDataNames[0], kUserDataNames[1]})
    if (const MgErr err = FAppendName(fallback.get(), name)) return err;
  if (const MgErr err = KeepConfigFolder(kUserDataToken, &gFolders[kSpecialDirUserData], fallback.get())) return err;
  Path folder = gFolders[kSpecialDirUserData];
  if (FExists(folder) != 2 && FNewDirTree(folder) != kErrNone) DPrintf("user data folder not made");
  return kErrNone;
}

void SetUpSharedFolders() {
  FDestroyPath(&gFolders[kSpecialDirShared]);
  FDestroyPath(&gFolders[kSpecialDirErrors]);
  gFolders[kSpecialDirShared] = RegistryFolder(kSharedValue, kSharedDefault);
  if (!gFolders[kSpecialDirShared]) DPrintf("No QJ shared path defined.");
  gFolders[kSpecialDirErrors] = RegistryFolder(kErrorsValue, nullptr);
  if (!gFolders[kSpecialDirErrors]) DPrintf("No QJ shared path defined.");
}

// The start cannot go on without a temporary folder: one line on standard
// error names the folder, the configured one or the system's.
void ReportMissingTempFolder(Path configured) {
  char text[1024] = "";
  if (!configured || FPathToNativeText(configured, text, int32(sizeof text), 0) != kErrNone)
    platform::TempFolderBase().copy(text, sizeof text - 1);
  ReportFailureLine("cannot start: no temporary folder in", text, kErrNotFound);
}
}  // namespace

MgErr FSetSubPath(Path *var, Path base, ConstPStr name) {
  if (!var || !base || !name) return kErrArg;
  if (!*var && !(*var = FEmptyPath(nullptr))) return kErrMemFull;
  MgErr err = FPathCpy(*var, base);
  if (!err) err = FAppendName(*var, name);
  if (err) FDestroyPath(var);
  return err;
}

MgErr FSetSubPathOf(Path *var, FolderProc base, ConstPStr name) {
  if (!var || !base || !name) return kErrArg;
  if (!*var && !(*var = FEmptyPath(nullptr))) return kErrMemFull;
  MgErr err = base(*var);
  if (!err) err = FAppendName(*var, name);
  if (err) FDestroyPath(var);
  return err;
}

MgErr FGetCachedSubPath(Path *cache, FolderProc base, ConstPStr name, Path out) {
  if (!cache || !out) return kErrArg;
  if (!*cache)
    if (const MgErr err = FSetSubPathOf(cache, base, name)) return err;
  return FPathCpy(out, *cache);
}

MgErr FGetSpecialDir(int32 kind, Path out) {
  if (!FIsAPathOrNotAPath(out)) return kErrArg;
  switch (kind) {
    case kSpecialDirDrvLib: return FGetCachedSubPath(&gFolders[kind], FGetLibDir, kDrvLibName, out);
    case kSpecialDirUserLib: return FGetCachedSubPath(&gFolders[kind], FGetLibDir, kUserLibName, out);
    case kSpecialDirVxiPnp:
    case kSpecialDirVxiPnpGraphics: return VxiPnpFolderInto(kind, out);
    case kSpecialDirObjMgr: return SubFolderInto(out, kObjMgrName, ResourceDirInto);
    case kSpecialDirBuiltInVIs: return SubFolderInto(out, kBuiltInVIsName, ResourceDirInto);
    case kSpecialDirPlugInControls: return SubFolderInto(out, kPlugInControlsName, FGetEngineDir);
    case kSpecialDirIVIRoot: return IviRootInto(out);
    case 23:
    case 24:
    case 25:
      (void)FNotAPath(out);  // resizes out in place
      return kErrNotFound;
    default: return IsKeptKind(kind) ? CopyKept(gFolders[kind], out) : kErrNone;
  }
}

MgErr FGetMenusDir(Path out) { return FGetSpecialDir(kSpecialDirMenus, out); }
MgErr FGetHelpDir(Path out) { return FGetSpecialDir(kSpecialDirHelp, out); }
MgErr FGetProjectDir(Path out) { return FGetSpecialDir(kSpecialDirProject, out); }
MgErr FGetToolsDir(Path out) { return FGetSpecialDir(kSpecialDirTools, out); }
MgErr FGetVILibPath(Path out) { return FGetSpecialDir(kSpecialDirCoreLib, out); }
MgErr FGetLibDir(Path out) { return CopyKept(gFolders[kSpecialDirLibDir], out); }
MgErr FGetTempDirCopy(Path out) { return CopyKept(gTempDir, out); }
MgErr FGetDefaultDataDir(Path out) { return CopyKept(gDefaultDataDir, out); }
MgErr FGetTemplatesDir(Path out) { return CopyKept(gTemplatesDir, out); }
MgErr FGetBlocksDir(Path out) { return CopyKept(gBlocksDir, out); }
MgErr FGetStatusLogPath(Path out) { return CopyKept(gStatusLogPath, out); }

MgErr FGetEngineDir(Path out) {
  if (!out) return kErrArg;
  Path held = out;
  return FEngineDirPath(&held);
}

MgErr FNewAppPath(Path *out) {
  if (!out) return kErrArg;
  *out = FEmptyPath(nullptr);
  if (!*out) return kErrMemFull;
  const MgErr err = FAppPath(*out);
  if (err) FDestroyPath(out);
  return err;
}

MgErr FSetLibDir(Path folder) {
  FDestroyPath(&gFolders[kSpecialDirDrvLib]);
  FDestroyPath(&gFolders[kSpecialDirUserLib]);
  FDestroyPath(&gResourceDir);
  if (const MgErr err = KeepCopy(&gFolders[kSpecialDirLibDir], folder)) return err;
  for (const LibrarySubFolder &sub : kLibrarySubFolders) {
    if (!folder) {
      FDestroyPath(sub.kept);
    } else if (const MgErr err = FSetSubPath(sub.kept, folder, sub.name)) {
      return err;
    }
  }
  return kErrNone;
}

MgErr FSetTopVIDir(Path folder) { return KeepCopy(&gFolders[kSpecialDirTopVI], folder); }

bool AppEngineLayout(void) { return gEngineLayout; }

MgErr SetUpFolders(void) { return SetUpLibraryFolders(nullptr); }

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
  const Path lib = gFolders[kSpecialDirLibDir];

  for (const MovableFolder &movable : kMovableFolders) {
    PathHolder fallback;
    if (const MgErr e = FSetSubPath(fallback.out(), lib, movable.name)) return e;
    if (const MgErr e = KeepConfigFolder(movable.token, &gFolders[movable.kind], fallback.get())) return e;
  }
  if (const MgErr e = KeepConfigFolder(kDefaultDataToken, &gDefaultDataDir, app.get())) return e;
  const MgErr documents = SetUpUserDataFolder();
  PathHolder systemTemp;
  if (FGetTempDir(systemTemp.out()) != kErrNone) FDestroyPath(systemTemp.out());
  if (const MgErr e = KeepConfigFolder(kTempToken, &gTempDir, systemTemp.get())) return e;
  if (!gTempDir || FExists(gTempDir) != 2) {
    ReportMissingTempFolder(gTempDir);
    return kErrNotFound;
  }

  SetUpPaletteSets();
  if (const MgErr e = FSetSubPath(&gStatusLogPath, gTempDir, kStatusLogName)) return e;
  if (const MgErr e = FSetSubPathOf(&gBlocksDir, FGetEngineDir, kBlocksName)) return e;

  SetUpSharedFolders();
  int32 suppress = 0;
  (void)CfgGetDefault(kCfgBool, kSuppressDialogKey, &suppress);  // missing: dialogs allowed
  SetAppHasCoreLib(!gEngineLayout);
  SetAppSuppressesMissingVIDialog(gEngineLayout || suppress != 0);
  return documents;
}

MgErr DisposeSpecialDirs(void) {
  for (Path &folder : gFolders) FDestroyPath(&folder);
  FDestroyPath(&gResourceDir);
  FDestroyPath(&gTemplatesDir);
  FDestroyPath(&gBlocksDir);
  FDestroyPath(&gTempDir);
  FDestroyPath(&gDefaultDataDir);
  FDestroyPath(&gStatusLogPath);
  DisposeSymbolicFolderPaths();
  return kErrNone;
}
