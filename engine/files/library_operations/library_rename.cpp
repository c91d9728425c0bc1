// Renaming a file inside its library (a move whose two paths lie in the
// same library): the directory entry takes the new name, the entry's data
// resource is added again under it with the same id, and a VI's or
// control's palette item follows.
//
// Everything that can refuse the rename is checked before the directory
// changes, and the data resource is re-added from a copy, so a rename that
// fails leaves the entry as it was.
#include "files/library_operations/library_operations_internal.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/vi_library.h"
#include "zr/vi_library_cache.h"

namespace libops {

namespace {

// Whether an entry other than the one at `self` is named name.
bool OtherEntryNamed(UHandle dir, int32 count, int32 self, ConstPStr name) {
  int32 at = kADirHeaderSize;
  for (int32 i = 0; i < count; ++i) {
    const int32 here = at;
    ADirEntry entry;
    if (ADirEntryAt(*dir, AZGetHandleSize(dir), at, &entry, &at) != kErrNone) return false;
    if (here != self && PStrCaseEqual(entry.name, name)) return true;
  }
  return false;
}

MgErr UpdatePalette(ResRefnum library, const ADirEntry &entry, ConstPStr oldName, ConstPStr newName) {
  if (entry.type != kLibFileVI && entry.type != kLibFileControl) return kErrNone;
  if (const MgErr err = RmvPALMEntry(library, oldName)) return err;
  int32 exists = 0;
  if (const MgErr err = ExistsPALMEntry(library, newName, entry.type, &exists)) return err;
  return exists ? RenamePALMEntry(library, entry.type, newName, newName)
                : AddPALMEntry(library, entry.id, entry.type, newName);
}

MgErr Rename(ResRefnum library, ConstPStr oldName, ConstPStr newName) {
  UHandle dir = nullptr;
  int32 count = 0;
  if (const MgErr err = ADirGet(library, &dir, &count)) return err;
  const int32 at = ADirFindName(*dir, AZGetHandleSize(dir), oldName);
  if (at < 0) return kErrNotFound;
  if (OtherEntryNamed(dir, count, at, newName)) return kErrExists;
  ADirEntry entry;
  int32 next = 0;
  if (const MgErr err = ADirEntryAt(*dir, AZGetHandleSize(dir), at, &entry, &next)) return err;
  // Only compressed entries can be renamed; a stored one fails here with
  // 15, before anything changed.
  UHandle data = nullptr;
  if (const MgErr err = RGet(library, kLibCompressedType, entry.id, &data)) return err;
  UHandle spare = nullptr;
  if (AZCopyHandle(&spare, data) != kErrNone) return kErrMemFull;

  MgErr err = ADirRename(dir, at, newName);
  if (err == kErrNone) err = RRemove(data, library);
  if (err != kErrNone) {
    AZDisposeHandle(spare);
    (void)ADirRename(dir, at, oldName);
    return err;
  }
  // RAdd disposes of a handle it refuses; the spare then goes back under
  // the old name.
  err = RAdd(data, library, kLibCompressedType, entry.id, newName);
  if (err != kErrNone) {
    (void)ADirRename(dir, at, oldName);
    (void)RAdd(spare, library, kLibCompressedType, entry.id, oldName);
    return err;
  }
  AZDisposeHandle(spare);
  if (const MgErr changed = RChanged(dir)) return changed;
  return UpdatePalette(library, entry, oldName, newName);
}

}  // namespace

MgErr RenameInLibrary(Path library, ConstPStr oldName, ConstPStr newName) {
  ResRefnum refnum = 0;
  if (const MgErr err = OpenArchive(library, &refnum, kArchiveForChange, nullptr, nullptr)) return err;
  const MgErr err = Rename(refnum, oldName, newName);
  const MgErr closed = CloseArchive(refnum);
  return err != kErrNone ? err : closed;
}

}  // namespace libops
