// FindVIFile: the order in which a VI file is looked for.
//   1. the application's own library, in a built application;
//   2. (no path: nothing to search near);
//   3. the folder of the given path;
//   4. the caller's file, when the name is that of an embedded instance;
//   5. the VI library beside that folder (or the folder beside the library);
//   6. the missing-name set: a name already searched for in vain;
//   7. the VI search path, with the user's found folders at "<foundvi>";
//   8. no dialogs allowed: the search gives up;
//   9. the user, through the file dialog;
//  10. the name joins the missing-name set when nothing found it.
// Load-progress answers 3 to 6 end the search wherever they come.

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/editor.h"
#include "zr/files.h"
#include "zr/find_vi_file.h"
#include "zr/linker_load.h"
#include "zr/printf.h"
#include "zr/vi.h"
#include "zr/vi_library_cache.h"
#include "zr/vi_search_path.h"

#define OH_SOURCE "findvi"

namespace {
using findvi::Search;

constexpr uInt8 kRecursiveMark[] = "\001*";
constexpr int32 kAddFolderList = 15000;
constexpr int32 kAddFolderButtons = 14535;
constexpr int32 kPathsPrefsPage = 1;

ResRefnum gLoadingFile;

Path NewCopy(Path path) {
  Path copy = FEmptyPath(nullptr);
  if (copy && FPathCpy(copy, path) != kErrNone) FDestroyPath(&copy);
  return copy;
}

// Step 1: the entry of the built application's own library.
bool FromAppLibrary(Search *search) {
  if (!IsBuiltApp()) return false;
  PathHolder app(FEmptyPath(nullptr));
  if (!app.get() || FAppExePath(app.out()) != kErrNone) return false;
  uInt32 type = 0;
  if (FileInArchive(app.get(), search->name, &type) != kErrNone || !VIFileTypeMatches(search->type, type))
    return false;
  return findvi::TryVIFolder(app.get(), search, false) == kFindFoundHere;
}

// Step 4: the caller's file is the file the linker has open or, beside the
// folder of the path, the VI file named like that folder (the caller's
// file stands as a folder in an instance's path).
int32 FromCallerFile(Path folder, Search *search) {
  int32 instanceId = 0;
  uInt8 instanceName[256];
  if (!DecodeInstanceName(search->name, instanceName, &instanceId)) return kFindNotFound;
  ResRefnum caller = gLoadingFile;
  Search callerSearch{};
  if (!caller) {
    uInt8 callerName[256];
    PathHolder parent(FEmptyPath(nullptr));
    if (!parent.get() || FNamePtr(folder, callerName) != kErrNone || callerName[0] == 0 ||
        FDirName(folder, parent.get()) != kErrNone)
      return kFindNotFound;
    callerSearch.name = callerName;
    callerSearch.type = kResTypeVI;
    callerSearch.permission = 1;
    // Not found there: the search goes on with the next steps.
    if (findvi::TryVIFolder(parent.get(), &callerSearch, false) != kFindFoundHere) return kFindNotFound;
    caller = callerSearch.file;
  }
  ResRefnum file = 0;
  Path instancePath = nullptr;
  const MgErr err = ExtractInstanceFile(caller, instanceId, search->permission, &file, &instancePath);
  if (callerSearch.file) (void)RCloseFile(callerSearch.file);
  FDestroyPath(&callerSearch.found);
  if (err) return kFindNotFound;
  search->file = file;
  search->inLibrary = 0;
  FDestroyPath(&search->found);
  search->found = instancePath;
  return kFindFoundHere;
}

// Step 5: the folder's sibling named with the VI library extension
// removed (when it has it) or added.
int32 FromNeighbourLibrary(Path folder, Search *search) {
  uInt8 name[256];
  if (FDepth(folder) < 1 || FNamePtr(folder, name) != kErrNone || name[0] == 0) return kFindNotFound;
  if (PStrStripRezExt(name, kResTypeLibrary) == 0 && PStrAppendRezExt(name, kResTypeLibrary) != kErrNone)
    return kFindNotFound;
  PathHolder sibling(FEmptyPath(nullptr));
  if (!sibling.get() || FDirName(folder, sibling.get()) != kErrNone || FAppendName(sibling.get(), name) != kErrNone ||
      !FIsAbsPath(sibling.get()))
    return kFindNotFound;
  return findvi::TryVIFolder(sibling.get(), search, false) == kFindFoundHere ? kFindFound : kFindNotFound;
}

// One search-path entry (or found folder): resolved, then searched
// recursively when it ends in "*", else tried as one folder.
int32 SearchEntry(Path entry, Search *search, bool checkProgress) {
  PathHolder resolved(NewCopy(entry));
  if (!resolved.get()) return kFindNotFound;
  (void)FResolveSymPath(resolved.get());
  if (!FIsAbsPath(resolved.get())) return kFindNotFound;
  uInt8 last[256];
  if (FNamePtr(resolved.get(), last) == kErrNone && PStrCmp(last, kRecursiveMark) == 0) {
    if (FDirName(resolved.get(), resolved.get()) != kErrNone) return kFindNotFound;
    return findvi::SearchVIFolderRecursive(resolved.get(), search, checkProgress);
  }
  return findvi::TryVIFolder(resolved.get(), search, checkProgress);
}

// Step 7.
int32 FromSearchPath(Search *search) {
  const bool checkProgress = AppHasCoreLib();
  const int32 foundAt = VISearchPathFoundVIPosition();
  for (int32 i = 0; i < VISearchPathCount(); ++i) {
    // "<foundvi>" stands for the folders the user found files in; it names
    // no folder of its own.
    if (i == foundAt) {
      for (int32 f = 0; f < FoundVIFolderCount(); ++f)
        if (const int32 answer = SearchEntry(findvi::FoundVIFolder(f), search, checkProgress)) return answer;
      continue;
    }
    if (const int32 answer = SearchEntry(VISearchPathEntry(i), search, checkProgress)) return answer;
  }
  return kFindNotFound;
}

// After the user found a file in folder: remembers the folder, or offers
// to add it to the search path when the path has no "<foundvi>" entry.
void RememberFoundFolder(Path folder) {
  if (VISearchPathFoundVIPosition() >= 0) {
    if (findvi::AddFoundVIFolder(folder) != kErrNone) OH_INTERNAL("found folder not remembered");
    return;
  }
  uInt8 format[256], message[256], yes[256], no[256];
  if (RGetIndString(EngineResChain(), format, kAddFolderList, 1) != kErrNone ||
      RGetIndString(EngineResChain(), yes, kAddFolderButtons, 2) != kErrNone ||
      RGetIndString(EngineResChain(), no, kAddFolderButtons, 1) != kErrNone) {
    OH_PRINTF("resource error");
    format[0] = yes[0] = no[0] = 0;
  }
  PPrintfp(message, format, folder);
  char text[257], first[257], second[257];
  PToCStr(message, text);
  PToCStr(yes, first);
  PToCStr(no, second);
  if (TwoButtonAlert(text, first, second) == 1) PrefsDialogOpenPage(kPathsPrefsPage, folder);
}

// After a cancelled dialog: the load's progress may still ask to stop.
int32 PollProgressAfterCancel(Path path, uInt32 type) {
  const int32 answer = LoadProgressPollAfterCancel(path, type);
  return answer < 0 ? kFindNotFound : answer;
}

// Step 9: asks until the user cancels or the chosen folder holds the file.
int32 FromUser(Path path, Search *search) {
  const int32 silent = LoadProgressSilent();
  (void)LoadProgressSetSilent(silent ? 1 : 0);
  PathHolder chosen(NewCopy(path));
  int32 result = kFindNotFound;
  while (chosen.get()) {
    if (AskUserToFindVIFile(chosen.get(), search->type, search->name) != kFindFound) {
      result = silent ? kFindNotFound : PollProgressAfterCancel(path, search->type);
      break;
    }
    // The chosen file only names the folder: the missing name is looked
    // for there.
    PathHolder folder(FEmptyPath(nullptr));
    if (!folder.get() || FDirName(chosen.get(), folder.get()) != kErrNone) break;
    if (findvi::TryVIFolder(folder.get(), search, false) == kFindFoundHere) {
      RememberFoundFolder(folder.get());
      result = kFindFound;
      break;
    }
  }
  (void)LoadProgressSetSilent(silent);
  return result;
}

int32 Find(Path path, Search *search) {
  if (FromAppLibrary(search)) return kFindFound;
  if (!path) {
    OH_PRINTF("No path sent into FindVIFile");
    return kFindNotFound;
  }
  PathHolder folder(FEmptyPath(nullptr));
  const bool haveFolder = folder.get() && FDirName(path, folder.get()) == kErrNone && FIsAbsPath(folder.get());
  if (haveFolder) {
    if (findvi::TryVIFolder(folder.get(), search, false) == kFindFoundHere) return kFindFoundHere;
    if (FromCallerFile(folder.get(), search) == kFindFoundHere) return kFindFoundHere;
    if (FromNeighbourLibrary(folder.get(), search) == kFindFound) return kFindFound;
  }
  if (IsMissingVIName(search->name)) return kFindNotFound;
  int32 answer = FromSearchPath(search);
  if (answer == kFindFoundHere) return kFindFound;
  if (answer == kFindNotFound || answer == kFindContinue) {
    if (AppNoDialogMode() || AppSuppressesMissingVIDialog()) return kFindCancelled;
    answer = FromUser(path, search);
  }
  if (answer == kFindCancelled) findvi::AddMissingVIName(search->name);
  if (answer == kFindNotFound || answer == kFindContinue) {
    findvi::AddMissingVIName(search->name);
    return kFindNotFound;
  }
  return answer;
}

}  // namespace

int32 FindVIFile(Path path, ConstPStr name, uInt32 type, int32 permission, ResRefnum *file, int32 *inLibrary) {
  if (file) *file = 0;
  if (inLibrary) *inLibrary = 0;
  if (!name || !name[0]) return kFindNotFound;
  Search search{};
  search.name = name;
  search.type = type;
  search.permission = permission;
  const int32 result = Find(path, &search);
  if (search.file && (result == kFindFound || result == kFindFoundHere)) {
    if (path && FPathCpy(path, search.found) != kErrNone) {
      // The caller could not be told where the file is: not found.
      (void)RCloseFile(search.file);
      FDestroyPath(&search.found);
      return kFindNotFound;
    }
    if (file) *file = search.file;
    else (void)RCloseFile(search.file);
    if (inLibrary) *inLibrary = search.inLibrary;
  } else if (search.file) {
    (void)RCloseFile(search.file);
  }
  FDestroyPath(&search.found);
  return result;
}

void FindVISetLoadingFile(ResRefnum file) { gLoadingFile = file; }

#undef OH_SOURCE
