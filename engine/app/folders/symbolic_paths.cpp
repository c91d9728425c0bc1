// Symbolic paths: the nine symbolic folder names that stored paths may
// begin with in place of a real folder, resolving such a path and making
// one.
//
// The names are matched letter case aside, lengths equal, in the table's
// order. The run-time menu folder's name is stored short: its nine
// characters "<rtmenudi" are what stored paths hold and what is written,
// so the full eleven-character text does not match. Each entry's symbolic
// path (an absolute path whose only component is the name) is made on
// first use and kept until shutdown.
#include <cstring>

#include "zr/files.h"
#include "zr/special_folders.h"
#include "zr/strings.h"

namespace {

struct SymbolicFolder {
  const char *name;
  int32 kind;
  uInt32 flags;  // which masks of FMakeSymPath may write the name
  Path symbolic;
};

SymbolicFolder gSymbolicFolders[] = {
    {"<menus>", kSpecialDirMenus, 2, nullptr},       {"<corelib>", kSpecialDirCoreLib, 3, nullptr},
    {"<userlib>", kSpecialDirUserLib, 3, nullptr},   {"<drvlib>", kSpecialDirDrvLib, 3, nullptr},
    {"<helpdir>", kSpecialDirHelp, 4, nullptr},      {"<libdir>", kSpecialDirLibDir, 0, nullptr},
    {"<topvi>", kSpecialDirTopVI, 0, nullptr},       {"<rtmenudi", kSpecialDirRunTimeMenus, 8, nullptr},
    {"<osdatadir>", kSpecialDirUserData, 0, nullptr},
};

void NameOf(const SymbolicFolder &entry, uInt8 name[256]) { BytesToPStr(entry.name, std::strlen(entry.name), name); }

// The entry's symbolic path, made on first use; NULL without memory.
Path SymbolicPathOf(SymbolicFolder &entry) {
  if (!entry.symbolic) {
    uInt8 name[256];
    NameOf(entry, name);
    entry.symbolic = FMakePath(nullptr, kPathAbsolute, name, nullptr);
  }
  return entry.symbolic;
}

SymbolicFolder *EntryNamed(ConstPStr volume) {
  for (SymbolicFolder &entry : gSymbolicFolders) {
    uInt8 name[256];
    NameOf(entry, name);
    if (PStrCaseCmp(name, volume) == 0) return &entry;
  }
  return nullptr;
}

// p made relative to from and added to onto, into p: false on any failure.
bool Rebase(Path p, Path from, Path onto) {
  PathHolder relative(FEmptyPath(nullptr));
  return relative.get() && FRelPath(from, p, relative.get()) == kErrNone &&
         FAddPath(onto, relative.get(), p) == kErrNone;
}

}  // namespace

Bool32 FResolveSymPath(Path path) {
  int32 type = 0;
  if (FGetPathType(path, &type) != kErrNone || (type != kPathAbsolute && type != kPathUNC)) return 0;
  uInt8 volume[256];
  if (FDepth(path) < 1 || FNthName(path, 0, volume) != kErrNone) return 0;
  SymbolicFolder *entry = EntryNamed(volume);
  if (!entry) return 0;
  PathHolder folder(FEmptyPath(nullptr));
  const Path symbolic = SymbolicPathOf(*entry);
  const bool resolved = folder.get() && symbolic && FGetSpecialDir(entry->kind, folder.get()) == kErrNone &&
                        FIsAbsPath(folder.get()) && Rebase(path, symbolic, folder.get());
  if (!resolved) (void)FNotAPath(path);  // resizes path in place
  return 1;
}

Bool32 FMakeSymPath(Path path, Path base, int32 mask) {
  for (SymbolicFolder &entry : gSymbolicFolders) {
    if ((entry.flags & uInt32(mask)) == 0) continue;
    PathHolder folder(FEmptyPath(nullptr));
    if (!folder.get() || FGetSpecialDir(entry.kind, folder.get()) != kErrNone || !FIsAPath(folder.get())) continue;
    const int32 cmp = FPathCmp(path, folder.get());
    if (cmp != 0 && cmp != FDepth(folder.get()) + 1) continue;
    const Path symbolic = SymbolicPathOf(entry);
    return symbolic && Rebase(path, folder.get(), symbolic);
  }
  if (!base) return 1;
  const int32 cmp = FPathCmp(path, base);
  if (cmp == 1 || cmp == -1) return 1;
  PathHolder relative(FEmptyPath(nullptr));
  if (!relative.get() || FRelPath(base, path, relative.get()) != kErrNone) return 0;
  return FPathCpy(path, relative.get()) == kErrNone;
}

void DisposeSymbolicFolderPaths(void) {
  for (SymbolicFolder &entry : gSymbolicFolders) FDestroyPath(&entry.symbolic);
}
