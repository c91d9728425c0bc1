// Operation 5 of Libraryn: a listing of a library, one record per entry in
// directory order {name, creation date, modification date, type, creator,
// version word}.
#include <cstring>
#include <initializer_list>

#include "files/library_operations/library_operations_internal.h"
#include "platform/big_endian.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/vi_library.h"
#include "zr/vi_library_cache.h"

namespace libops {

namespace {

// Builds a library's listing in a caller's handle: a 4-byte count, then packed records that each
// own three string handles. ListLibrary opens the library and checks its kind, Fill walks the
// directory and stores the records, and EmptyListing frees them again. The count must cover only
// finished records, because disposal trusts it.
void DisposeRecord(const LibListRec &rec) {
  for (LStrHandle h : {rec.name, rec.type, rec.creator})
    if (h) DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

MgErr FillRecord(const ADirEntry &entry, LibListRec *rec) {
  *rec = LibListRec{};
  rec->created = entry.createDate;
  rec->modified = entry.modDate;
  uInt8 stored[4];
  platform::StoreBig32(stored, entry.version);
  rec->version = int32(LibReportedVersion(stored));
  // The record was cleared first, so when one of these fails the handles not yet made are null and
  // DisposeRecord skips them.
  if (PutText(&rec->name, entry.name + 1, entry.name[0]) != kErrNone ||
      PutText(&rec->type, &entry.type, 4) != kErrNone || PutText(&rec->creator, &kEngineCreator, 4) != kErrNone) {
    DisposeRecord(*rec);
    return kErrMemFull;
  }
  return kErrNone;
}

MgErr Fill(ResRefnum library, UHandle list) {
  UHandle dir = nullptr;
  int32 count = 0;
  if (const MgErr err = ADirGet(library, &dir, &count)) return err;
  // The list must arrive already emptied, as Libraryn does: resizing and filling overwrite old
  // records without disposing their strings.
  if (DSSetHandleSize(list, 4 + count * int32(sizeof(LibListRec))) != kErrNone) {
    EmptyListing(list);
    return kErrMemFull;
  }
  int32 at = kADirHeaderSize;
  for (int32 i = 0; i < count; ++i) {
    ADirEntry entry;
    LibListRec rec;
    // The last argument moves the offset on to the following entry, ready for the next round.
    MgErr err = ADirEntryAt(*dir, AZGetHandleSize(dir), at, &entry, &at);
    if (err == kErrNone) err = FillRecord(entry, &rec);
    if (err != kErrNone) {
      // Records from i on are not filled in yet. A failure at i = 2 stores a count of 2, so
      // EmptyListing disposes records 0 and 1 only; FillRecord has already freed its own partial
      // strings.
      std::memcpy(*list, &i, 4);
      EmptyListing(list);
      return err;
    }
    // Copied bytewise, as records start 4 bytes into the block and may not be aligned for their
    // handles.
    std::memcpy(*list + 4 + i * sizeof rec, &rec, sizeof rec);
  }
  std::memcpy(*list, &count, 4);
  return kErrNone;
}

}  // namespace

void EmptyListing(UHandle list) {
  if (!list) return;
  if (DSGetHandleSize(list) >= 4) {
    int32 count = 0;
    std::memcpy(&count, *list, 4);
    const int32 room = (DSGetHandleSize(list) - 4) / int32(sizeof(LibListRec));
    // Bounded by the handle's size too: a count of 5 with room for 3 disposes 3.
    for (int32 i = 0; i < count && i < room; ++i) {
      LibListRec rec;
      std::memcpy(&rec, *list + 4 + i * sizeof rec, sizeof rec);
      DisposeRecord(rec);
    }
  }
  if (DSSetHandleSize(list, 4) == kErrNone) std::memset(*list, 0, 4);
}

MgErr ListLibrary(Path library, UHandle list) {
  if (!list) return kErrArg;
  ResRefnum refnum = 0;
  uInt32 type = 0, creator = 0;
  if (const MgErr err = OpenArchive(library, &refnum, kArchiveReadOnly, &type, &creator)) return err;
  const MgErr err = IsEngineLibrary(type, creator) ? Fill(refnum, list) : kErrArg;
  const MgErr closed = CloseArchive(refnum);
  // An error from the listing wins over one from closing.
  return err != kErrNone ? err : closed;
}

}  // namespace libops
