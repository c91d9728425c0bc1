// Paths the engine makes below its special folders: unique temporary file
// names of this process, and dialog VIs inside the engine's dialog
// library.
#include <cstdio>
#include <cstring>

#include "zr/files.h"
#include "zr/special_folders.h"
#include "zr/strings.h"
#include "zr/support.h"
#include "zr/vi_library_cache.h"

namespace {
// Makes two kinds of path that the caller then owns, and leaves none behind on failure. A
// temporary name is formatted from the process's unique number and put below the temporary folder.
// A dialog name is given its prefix if it lacks it, looked up in the dialog library, and only then
// appended to the library's path.
const uInt8 kDialogLibraryName[] = "\015zrdialogs.rsc";
constexpr char kDialogPrefix[] = "rtd_";
constexpr size_t kDialogPrefixLength = sizeof kDialogPrefix - 1;
}  // namespace

// Fills and returns the caller's path if one is given; a failure destroys that path too, so it
// must not be used afterwards.
Path FMakeTempPath(const char *format, Path path) {
  Path made = path ? path : FEmptyPath(nullptr);
  if (!made) return nullptr;
  char text[256];
  const int n = format ? snprintf(text, sizeof text, format, long(ProcessUniqueNumber())) : -1;
  uInt8 name[256];
  if (n <= 0 || size_t(n) >= sizeof text || FGetTempDirCopy(made) != kErrNone ||
      BytesToPStr(text, size_t(n), name) != n || FAppendName(made, name) != kErrNone) {
    FDestroyPath(&made);
    return nullptr;
  }
  return made;
}

MgErr FGetVIDialogsPath(Path *path, ConstPStr name) {
  if (!path) return kErrArg;
  // The old path is destroyed before anything else can fail, so *path must be initialised on
  // entry.
  FDestroyPath(path);
  if (!name) return kErrArg;
  uInt8 entry[256];
  const bool prefixed =
      name[0] >= kDialogPrefixLength && std::memcmp(name + 1, kDialogPrefix, kDialogPrefixLength) == 0;
  if (prefixed) {
    std::memcpy(entry, name, size_t(name[0]) + 1);
  } else {
    // The length byte ends at 255, leaving 251 for an unprefixed name: "about" (5) becomes
    // "rtd_about" (9).
    if (size_t(name[0]) + kDialogPrefixLength > 255) return kErrArg;
    entry[0] = uInt8(name[0] + kDialogPrefixLength);
    std::memcpy(entry + 1, kDialogPrefix, kDialogPrefixLength);
    std::memcpy(entry + 1 + kDialogPrefixLength, name + 1, name[0]);
  }
  *path = FEmptyPath(nullptr);
  if (!*path) return kErrMemFull;
  MgErr err = FGetEngineDir(*path);
  if (!err) err = FAppendName(*path, kDialogLibraryName);
  if (!err && FExists(*path) != 1) err = kErrNotFound;
  uInt32 type = 0;
  if (!err) err = FileInArchive(*path, entry, &type);
  if (!err) err = FAppendName(*path, entry);
  if (err) FDestroyPath(path);
  return err;
}
