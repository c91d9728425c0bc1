// The temporary files of the library code: the working copy of a library
// being changed and the files that large entries are expanded into. They
// live in the process's private temporary folder (never a shared one), so
// their predictable names cannot be planted by another user.
#include <mutex>

#include "files/vi_library/vi_library_cache_internal.h"
#include "zr/debug.h"
#include "zr/files.h"
#include "zr/printf.h"
#include "zr/support.h"

namespace vilib {
namespace {

struct TempFileKind {
  const char *pattern;
  const char *label;  // how a failed removal names the file
};

constexpr TempFileKind kKinds[] = {
    {"tarc%ld.qrb", "$temp.qrb"},    {"uarc%ld.vi", "archive.vi"},    {"uarc2%ld.vi", "archive.vi"},
    {"uarc%ld.ctl", "archive.ctl"}, {"uarc%ld.vuz", "archive.vuz"},
};
static_assert(sizeof kKinds / sizeof kKinds[0] == size_t(TempFile::kCount));

std::mutex gPathsLock;
Path gPaths[int32(TempFile::kCount)];

}  // namespace

Path TempFilePath(TempFile which) {
  std::lock_guard<std::mutex> hold(gPathsLock);
  Path &path = gPaths[int32(which)];
  if (path) return path;
  Path folder = nullptr;
  if (FGetTempDir(&folder) != kErrNone) {
    FDestroyPath(&folder);
    return nullptr;
  }
  uInt8 name[256];
  PPrintf(name, kKinds[int32(which)].pattern, long(ProcessUniqueNumber()));
  if (FAppendName(folder, name) != kErrNone) {
    FDestroyPath(&folder);
    return nullptr;
  }
  path = folder;
  return path;
}

void RemoveTempFiles(bool keepWorkingCopy) {
  std::lock_guard<std::mutex> hold(gPathsLock);
  for (int32 i = 0; i < int32(TempFile::kCount); ++i) {
    if (!gPaths[i]) continue;
    const bool keep = i == int32(TempFile::kWorkingCopy) && keepWorkingCopy;
    const MgErr err = keep ? kErrNone : FRemove(gPaths[i]);
    if (err != kErrNone && err != kErrNotFound) DInternalWarn("error removing %s: %ld", kKinds[i].label, long(err));
    FDestroyPath(&gPaths[i]);
  }
}

}  // namespace vilib
