// Operations 0 and 1 of Libraryn: the directory information of a file
// inside a library, read, or written back into its directory entry.
#include "files/library_operations/library_operations_internal.h"
#include "platform/big_endian.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/vi_library.h"
#include "zr/vi_library_cache.h"

namespace libops {

namespace {

// The uncompressed size of the entry: the length word of its 'CPRF'
// resource, else the size of its 'UCRF' resource.
MgErr EntrySize(ResRefnum library, int32 id, int32 *size) {
  UHandle h = nullptr;
  if (RGet(library, kLibCompressedType, id, &h) == kErrNone) {
    if (AZGetHandleSize(h) < 4) return kErrBadData;
    *size = int32(platform::LoadBig32(*h));
    return kErrNone;
  }
  const MgErr err = RGet(library, kLibStoredType, id, &h);
  if (err == kErrNone) *size = AZGetHandleSize(h);
  return err;
}

MgErr ReadOrWrite(bool set, ResRefnum library, ConstPStr name, LibEntryInfoRec *info) {
  UHandle dir = nullptr;
  int32 count = 0;
  if (const MgErr err = ADirGet(library, &dir, &count)) return err;
  const int32 at = ADirFindName(*dir, AZGetHandleSize(dir), name);
  if (at < 0) return kErrNotFound;
  ADirEntry entry;
  int32 next = 0;
  if (const MgErr err = ADirEntryAt(*dir, AZGetHandleSize(dir), at, &entry, &next)) return err;

  int32 size = 0;
  if (const MgErr err = EntrySize(library, entry.id, &size)) {
    (void)PutText(&info->type, nullptr, 0);
    (void)PutText(&info->creator, nullptr, 0);
    return err;
  }
  if (PutText(&info->type, &entry.type, 4) != kErrNone || PutText(&info->creator, &kEngineCreator, 4) != kErrNone)
    return kErrMemFull;
  uInt8 stored[4];
  platform::StoreBig32(stored, entry.version);
  info->version = int32(LibReportedVersion(stored));
  info->size = size;
  if (!set) {
    info->created = entry.createDate;
    info->modified = entry.modDate;
    info->topLevel = entry.flags & kADirTopLevel ? 1 : 0;
    return kErrNone;
  }
  // The directory is marked changed only once the entry is rewritten, so a
  // failure never touches a mark that earlier edits of the working copy
  // left.
  entry.createDate = info->created;
  entry.modDate = info->modified;
  entry.flags = info->topLevel ? entry.flags | kADirTopLevel : entry.flags & ~kADirTopLevel;
  if (const MgErr err = ADirPutFields(dir, at, entry)) return err;
  return RChanged(dir);
}

}  // namespace

bool IsEngineLibrary(uInt32 type, uInt32 creator) { return type == kResTypeLibrary && creator == kEngineCreator; }

MgErr EntryInformation(bool set, Path path, LibEntryInfoRec *info) {
  if (!info) return kErrArg;
  PathHolder library(FEmptyPath(nullptr));
  uInt8 name[256];
  if (!library.get()) return kErrMemFull;
  if (const MgErr err = FDirName(path, library.get())) return err;
  if (const MgErr err = FNamePtr(path, name)) return err;
  ResRefnum refnum = 0;
  uInt32 type = 0, creator = 0;
  if (const MgErr err =
          OpenArchive(library.get(), &refnum, set ? kArchiveForChange : kArchiveReadOnly, &type, &creator))
    return err;
  const MgErr err = IsEngineLibrary(type, creator) ? ReadOrWrite(set, refnum, name, info) : kErrArg;
  const MgErr closed = CloseArchive(refnum);
  return err != kErrNone ? err : closed;
}

}  // namespace libops
