// Finding files inside libraries. In a built application the launcher's
// file carries the application's own library, which is asked first.
#include "files/vi_library/vi_library_cache_internal.h"
#include "zr/app_file.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/vi_library_cache.h"

namespace {

// Looks the name up in the library opened read-only through the cache.
MgErr LookUp(Path library, ConstPStr name, ADirEntry *entry) {
  ResRefnum refnum = 0;
  if (const MgErr err = OpenArchive(library, &refnum, kArchiveReadOnly, nullptr, nullptr)) return err;
  const MgErr err = vilib::FindEntry(refnum, name, entry);
  const MgErr closed = CloseArchive(refnum);
  return err != kErrNone ? err : closed;
}

// The application's library first, then the named one.
MgErr LookUpAppFirst(Path library, ConstPStr name, ADirEntry *entry) {
  if (IsBuiltApp()) {
    PathHolder app;
    if (FAppExePath(app.out()) == kErrNone) {
      const MgErr err = LookUp(app.get(), name, entry);
      if (err != kErrNotFound) return err;
    }
  }
  return LookUp(library, name, entry);
}

}  // namespace

UPtr GetADEntryForName(ResRefnum library, ConstPStr name) {
  if (!name) return nullptr;
  UHandle dir = nullptr;
  int32 count = 0;
  if (ADirGet(library, &dir, &count) != kErrNone) return nullptr;
  const int32 at = ADirFindName(*dir, AZGetHandleSize(dir), name);
  return at < 0 ? nullptr : *dir + at;
}

MgErr FileInArchive(Path library, ConstPStr name, uInt32 *type) {
  if (!name) return kErrArg;
  ADirEntry entry{};
  if (const MgErr err = LookUpAppFirst(library, name, &entry)) return err;
  if (type) *type = entry.type;
  return kErrNone;
}

MgErr ArchiveGetEntryInfoForPath(Path path, ArchiveEntryInfo *info) {
  if (!info || !FIsAbsPath(path)) return kErrArg;
  PathHolder library(FEmptyPath(nullptr));
  uInt8 name[256];
  if (!library.get()) return kErrMemFull;
  if (const MgErr err = FDirName(path, library.get())) return err;
  if (const MgErr err = FNamePtr(path, name)) return err;
  ADirEntry entry{};
  if (const MgErr err = LookUpAppFirst(library.get(), name, &entry)) return err;
  info->type = entry.type;
  info->creator = kEngineCreator;
  info->created = entry.createDate;
  info->modified = entry.modDate;
  return kErrNone;
}
