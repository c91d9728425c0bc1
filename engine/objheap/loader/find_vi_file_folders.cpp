// Searching folders for a VI file: one folder at a time, or a folder with
// everything below it. A VI library counts as a folder whose entries are
// its files. Folder links (symbolic links and shell shortcuts) are
// followed, except those that lead back to the folder holding them or to
// one of its ancestors, which would make the walk endless.
#include <cstring>

#include "files/file_manager/native_name_buffer.h"
#include "objheap/heap/objheap_internal.h"
#include "zr/find_vi_file.h"
#include "zr/memory.h"
#include "zr/printf.h"
#include "zr/vi_library_cache.h"
#include "zr/vi_search_path.h"

#define OH_SOURCE "findvi"

namespace findvi {
namespace {
// Deeper folder trees than this are not searched: a bound against link
// cycles that the ancestor test cannot see.
constexpr int32 kMaxSearchDepth = 64;

// An AZ handle disposed at the end of the scope.
struct ListingHandle {
  UHandle h = AZNewHandle(0);
  ~ListingHandle() {
    if (h) AZDisposeHandle(h);
  }
};

bool IsProgressAnswer(int32 answer) { return answer >= kFindCancelled && answer <= kFindGoOnWithout; }

// Opens the file at path (in a real folder, or inside the library that
// stands as its folder): 0 with *file and *type, or the error.
MgErr OpenCandidate(Path path, bool inFolder, int32 permission, ResRefnum *file, uInt32 *type) {
  if (inFolder) return ROpenFile(path, permission, file, type, nullptr);
  Point where{0, 0};
  return ArchiveExtractFileForPath(path, nullptr, file, type, &where);
}

// The folder a shortcut entry leads to, as a new path; NULL when it leads
// nowhere.
Path ShortcutTarget(Path entry) {
  NativeName native;
  Path target = nullptr;
  if (native.From(entry, true) != kErrNone || FNativeTextToPath(native.text, &target) != kErrNone)
    FDestroyPath(&target);
  return target;
}

int32 SearchBelow(Path folder, Search *search, bool checkProgress, int32 depth);

// One listed entry: a library is searched as a folder, a subfolder
// recursively; files are skipped.
int32 SearchEntry(Path folder, ConstPStr name, uInt32 flags, uInt32 type, Search *search, bool checkProgress,
                  int32 depth) {
  const bool isFile = flags & kListIsFile;
  if (isFile && !((flags & kListTypeValid) && type == kResTypeLibrary)) return kFindNotFound;
  PathHolder entry(FEmptyPath(nullptr));
  if (!entry.get() || FPathCpy(entry.get(), folder) != kErrNone || FAppendName(entry.get(), name) != kErrNone)
    return kFindNotFound;
  if (isFile) return TryVIFolder(entry.get(), search, checkProgress);
  if (FPathIsInside(folder, name)) {
    char text[512];
    SPrintf(text, "not following ancestor dir link %z", entry.get());
    OH_PRINTF("%s", text);
    return kFindNotFound;
  }
  if (!(flags & kListShortcut)) return SearchBelow(entry.get(), search, checkProgress, depth + 1);
  PathHolder target(ShortcutTarget(entry.get()));
  return target.get() ? SearchBelow(target.get(), search, checkProgress, depth + 1) : kFindNotFound;
}

int32 SearchBelow(Path folder, Search *search, bool checkProgress, int32 depth) {
  if (const int32 answer = TryVIFolder(folder, search, checkProgress)) return answer;
  if (depth >= kMaxSearchDepth) return kFindNotFound;
  ListingHandle names, types;
  if (!names.h || !types.h || FListDir(folder, names.h, types.h) != kErrNone) return kFindNotFound;
  // The handles are dereferenced afresh for every entry: a step may
  // allocate and move them.
  int32 count = 0;
  std::memcpy(&count, *names.h, 4);
  for (int32 i = 0, offset = 4; i < count; ++i) {
    uInt8 name[256];
    std::memcpy(name, *names.h + offset, size_t((*names.h)[offset]) + 1);
    offset += 1 + name[0];
    uInt32 flags = 0, type = 0;
    std::memcpy(&flags, *types.h + i * 8, 4);
    std::memcpy(&type, *types.h + i * 8 + 4, 4);
    if (const int32 answer = SearchEntry(folder, name, flags, type, search, checkProgress, depth)) return answer;
  }
  return kFindNotFound;
}

}  // namespace

int32 TryVIFolder(Path folder, Search *search, bool checkProgress) {
  if (checkProgress) {
    const int32 answer = LoadProgressCall(kLoadProgressSearching, nullptr, folder, search->type);
    if (IsProgressAnswer(answer)) return answer;
  }
  Path path = FEmptyPath(nullptr);
  if (!path || FPathCpy(path, folder) != kErrNone || FAppendName(path, search->name) != kErrNone) {
    FDestroyPath(&path);
    return kFindNotFound;
  }
  const bool inFolder = FExists(folder) == 2;
  ResRefnum file = 0;
  uInt32 type = 0;
  if (OpenCandidate(path, inFolder, search->permission, &file, &type) != kErrNone) {
    FDestroyPath(&path);
    return kFindNotFound;
  }
  if (!VIFileTypeMatches(search->type, type)) {
    (void)RCloseFile(file);  // the right name but the wrong kind of file
    FDestroyPath(&path);
    return kFindNotFound;
  }
  search->file = file;
  search->inLibrary = inFolder ? 0 : 1;
  FDestroyPath(&search->found);
  search->found = path;
  return kFindFoundHere;
}

int32 SearchVIFolderRecursive(Path folder, Search *search, bool checkProgress) {
  return SearchBelow(folder, search, checkProgress, 0);
}

}  // namespace findvi

#undef OH_SOURCE
