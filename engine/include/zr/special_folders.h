// Special folders and symbolic paths.
//
// The engine names a fixed set of folders by number (SpecialDirKind): the
// library folder and the folders below it, the top-level VI's folder, the
// user's data folder, the instrument-driver folders of the VXIplug&play and
// IVI installations and the shared folders named in the key store. Most are
// determined once at start-up (SetUpFolders) and kept until shutdown; a few
// are made on first use and cached.
//
// A symbolic path is an absolute path whose first component (its volume)
// is a symbolic folder name such as "<corelib>"; paths stored in VIs and
// link information may take that form, and FResolveSymPath turns it into a
// real one. Symbolic paths exist only as path values: path text that
// begins with such a name parses as a relative path.
#pragma once

#include "zr/path.h"
#include "zr/types.h"

// SpecialDirKind: the selector of FGetSpecialDir.
enum : int32 {
  kSpecialDirMenus = 0,
  kSpecialDirCoreLib = 1,
  kSpecialDirCtrlLib = 2,
  kSpecialDirHelp = 3,
  kSpecialDirProject = 4,
  kSpecialDirLibDir = 5,
  kSpecialDirTopVI = 6,
  kSpecialDirDrvLib = 7,
  kSpecialDirUserLib = 8,
  kSpecialDirVxiPnp = 9,         // the VXIplug&play folder's system folder
  kSpecialDirVxiPnpGraphics = 10,
  kSpecialDirRunTimeMenus = 11,
  kSpecialDirTools = 12,
  kSpecialDirPDA = 14,
  kSpecialDirErrors = 15,
  kSpecialDirObjMgr = 16,
  kSpecialDirRVI = 17,
  kSpecialDirExamples = 18,
  kSpecialDirPlugInControls = 19,
  kSpecialDirBuiltInVIs = 20,
  kSpecialDirUserData = 21,
  kSpecialDirIVIRoot = 22,
  kSpecialDirShared = 26,
};

// Copies the folder of the kind into out (an existing handle): 0; 1 when a
// kept folder is missing or out is bad; the error of a failed append or
// conversion; 7 (out set to not-a-path) for kinds 23 to 25; 53 when no IVI
// installation is recorded. A kind not listed above gives 0 and leaves out
// unchanged.
ZR_EXPORT [[nodiscard]] MgErr FGetSpecialDir(int32 kind, Path out);
[[nodiscard]] MgErr FGetMenusDir(Path out);
[[nodiscard]] MgErr FGetHelpDir(Path out);
[[nodiscard]] MgErr FGetProjectDir(Path out);
[[nodiscard]] MgErr FGetToolsDir(Path out);
// The kept library, temporary and default data folders into out: 0, 1
// when the folder is not kept, or the copy's error.
[[nodiscard]] MgErr FGetLibDir(Path out);
[[nodiscard]] MgErr FGetTempDirCopy(Path out);
[[nodiscard]] MgErr FGetDefaultDataDir(Path out);
// The folder that holds the engine library file.
[[nodiscard]] MgErr FGetEngineDir(Path out);
// The library folder's "corelib" into out (the folder of kind 1).
[[nodiscard]] MgErr FGetVILibPath(Path out);
// The library folder's "templates" and the engine folder's "blocks",
// kept from start-up: 0, 1 when not kept, or the copy's error.
[[nodiscard]] MgErr FGetTemplatesDir(Path out);
[[nodiscard]] MgErr FGetBlocksDir(Path out);
// The status log, "ZRStatus.txt" in the temporary folder, kept from
// start-up: 0, 1 when not kept, or the copy's error.
[[nodiscard]] MgErr FGetStatusLogPath(Path out);
// *out becomes a new path holding the launcher's folder: 0; 2 when no path
// can be allocated; on failure *out is NULL.
[[nodiscard]] MgErr FNewAppPath(Path *out);

// Start-up: determines every kept folder (see special_folders.cpp). 0; 7
// when the temporary folder does not exist; or the error of the documents
// folder's lookup.
[[nodiscard]] MgErr SetUpFolders(void);
// SetUpFolders for the given launcher folder (NULL: this process's own).
[[nodiscard]] MgErr SetUpLibraryFolders(Path launcherFolder);
// The palette sets, read from the configuration by SetUpFolders: the
// current set's name and the names of the four sets (index 0 to 3; NULL
// outside). Empty before start-up.
constexpr int32 kPaletteSetCount = 4;
void SetUpPaletteSets(void);
ConstPStr CurrentPaletteSetName(void);
ConstPStr PaletteSetName(int32 index);
// Whether the application folder is the launcher's "engine" folder.
bool AppEngineLayout(void);
// Replaces the library folder (a copy is kept; NULL forgets it) and with
// it every folder below it, kept or cached.
[[nodiscard]] MgErr FSetLibDir(Path folder);
// The top-level VI's folder, set by the linker (NULL forgets it).
[[nodiscard]] MgErr FSetTopVIDir(Path folder);
// Shutdown: destroys every kept and cached folder and the symbolic
// folders' cached paths; 0.
MgErr DisposeSpecialDirs(void);

// Kept sub-folders: *var (made when NULL) becomes base + name;
// FSetSubPathOf takes the base from the function (written into *var);
// FGetCachedSubPath fills the cache on first use, then copies it into out.
// 1 for a NULL argument, 2 without memory, or the copy or append error,
// after which the variable is destroyed.
typedef MgErr (*FolderProc)(Path out);
[[nodiscard]] MgErr FSetSubPath(Path *var, Path base, ConstPStr name);
[[nodiscard]] MgErr FSetSubPathOf(Path *var, FolderProc base, ConstPStr name);
[[nodiscard]] MgErr FGetCachedSubPath(Path *cache, FolderProc base, ConstPStr name, Path out);

// True when the volume of the absolute or UNC path is a symbolic folder
// name (letter case aside, lengths equal); the path is then replaced by the
// real one or, when that cannot be made, by not-a-path. False, the path
// unchanged, otherwise.
Bool32 FResolveSymPath(Path path);
// Rewrites the path in place relative to the first symbolic folder whose
// flags share a bit with the mask and which holds it, else relative to the
// base. Link information is written with mask 1.
Bool32 FMakeSymPath(Path path, Path base, int32 mask);
// The mask of link information: "<corelib>", "<userlib>" and "<drvlib>".
constexpr int32 kSymPathLinkInfo = 1;

// The temporary folder plus the name printed from the format with the
// engine's per-process number ("zrtl%ld.rsc"), into path or, when NULL, a
// new path. NULL on failure (the path destroyed).
Path FMakeTempPath(const char *format, Path path);
// *path (destroyed first when set) becomes the path of the dialog VI
// inside the engine folder's "zrdialogs.rsc"; the entry is the name with
// "rtd_" put in front unless it starts with it. 1 for a NULL path, 7 when
// the library is missing, the library's error when it holds no such
// entry; on any error *path is destroyed.
[[nodiscard]] MgErr FGetVIDialogsPath(Path *path, ConstPStr name);
// 1 when path (with name appended, when given) leads, after shortcuts and
// symbolic links, to the folder that holds it or to one of that folder's
// ancestors, else 0. Folder walkers skip such links.
int32 FPathIsInside(Path path, ConstPStr name);

// Path lists: AZ handles {i32 count, count paths}.
// Entry i of dst becomes a copy of entry i of src; extra entries of dst
// are destroyed. The first error (2 without memory).
[[nodiscard]] MgErr FPathListCopy(UHandle dst, UHandle src);
// Destroys every path; the count becomes 0.
void FPathListClear(UHandle list);
// 0 when both lists hold equal paths in the same order, else 1.
int16 FPathListsDiffer(UHandle a, UHandle b);

// Shutdown of the symbolic folders: forgets their cached symbolic paths
// (part of DisposeSpecialDirs).
void DisposeSymbolicFolderPaths(void);
