// Opening, creating, closing and flushing files through refnums (slots
// 389, 394, 397, 399, 401, 412). A refnum opened by a VI is closed by the
// clean-up of its top-level VI when the VI does not close it itself.
#include "exec/files/datalog.h"
#include "exec/files/file_refnum_open.h"
#include "zr/file_prims.h"
#include "exec/files/file_refnum_record.h"
#include "zr/run_time_cleanup.h"

namespace {
// Answer of the first open call when a datalog needs converting.
constexpr MgErr kOpenNeedsConversion = -1;

// The close of the clean-up, without removing a registration.
MgErr CloseRefNumFile(FileRefNum refnum) {
  File file = nullptr;
  if (FRefNumToFD(refnum, &file) != kErrNone) return kErrArg;
  if (MgErr err = FMClose(file)) return err;
  return FDisposeRefNum(refnum);
}

MgErr CleanupClose(UPtr argument) { return CloseRefNumFile(FileRefNum(uintptr_t(argument))); }

UPtr CleanupArgument(FileRefNum refnum) { return reinterpret_cast<UPtr>(uintptr_t(refnum)); }

void RegisterCleanup(FileRefNum refnum) { (void)RTSetCleanupProc(CleanupClose, CleanupArgument(refnum), kCleanupOnVIFinish); }

// A made refnum for a file opened here, or the error with the file closed.
MgErr KeepOpened(Path path, File file, FileRefNum *refnum) {
  if (MgErr err = FNewRefNum(path, file, refnum)) {
    (void)FMClose(file);
    return err;
  }
  return kErrNone;
}

// The second open call: converts the datalog under *refnum in place.
MgErr ConvertOpened(FileRefNum *refnum, int32 access, int32 deny) {
  FileRefNumRec *record = FileRefNumRecord(*refnum);
  if (!record) {
    *refnum = 0;
    return kErrArg;
  }
  const MgErr err = DatalogConvert(record->path, &record->file, &record->currentRecord, access, deny);
  if (err == kErrNone) {
    RegisterCleanup(*refnum);
    return kErrNone;
  }
  DiscardFileRefNum(refnum);
  return err;
}
}  // namespace

MgErr RTFileOpen(Path path, int16 access, int16 deny, const void *typeBase, int32 typeOffset, FileRefNum *refnum,
                 int32 convert) {
  if (!refnum) return kErrArg;
  if (convert) return ConvertOpened(refnum, access, deny);
  *refnum = 0;
  if (!FIsAPath(path) || access < 0 || access > 3 || deny < 0 || deny > 2) return kErrArg;
  const TypeDesc *refnumType = TypeAtOffset(typeBase, typeOffset);
  const TypeDesc *recordType = refnumType ? DatalogRecordType(refnumType) : nullptr;
  Bool32 needsConversion = 0;
  if (MgErr err = OpenFileRefNum(path, access, deny, recordType, refnum, &needsConversion)) return err;
  if (needsConversion) return kOpenNeedsConversion;  // the caller asks, then calls again to convert
  RegisterCleanup(*refnum);
  return kErrNone;
}

MgErr RTFileOpenCreateReplace(Path path, uInt8 operation, uInt8 access, FileRefNum *refnum) {
  if (!refnum) return kErrArg;
  if (!FIsAPath(path) || access > 3) {
    *refnum = 0;
    return kErrArg;
  }
  if (operation > 4) return kErrNone;  // no action: the output stays as it was
  *refnum = 0;
  // Creation takes the access of an open without truncation: a new file is empty.
  const int32 createAccess = access == kAccessWriteTruncate ? int32(kAccessWrite) : int32(access);
  File file = nullptr;
  MgErr err = kErrNotFound;
  if (operation != 4) err = FMOpen(&file, path, access, kDenyNone);
  if (err == kErrNone && (operation == 2 || operation == 3)) {
    if ((err = FSetEOF(file, 0)) != kErrNone) {
      (void)FMClose(file);
      return err;
    }
  }
  if (err == kErrNotFound && operation != 0)
    err = FCreate(&file, path, FGetDefPerm(0666), createAccess, kDenyNone, nullptr);
  if (err != kErrNone) return err;
  return KeepOpened(path, file, refnum);
}

MgErr RTFileCreateDatalog(Path path, int32 deny, LStrHandle group, const int16 *permissions, const void *typeBase,
                          int32 typeOffset, FileRefNum *refnum, int32 replace) {
  if (!refnum) return kErrArg;
  *refnum = 0;
  const TypeDesc *refnumType = TypeAtOffset(typeBase, typeOffset);
  const TypeDesc *recordType = refnumType ? DatalogRecordType(refnumType) : nullptr;
  File file = nullptr;
  if (MgErr err = DatalogCreate(path, deny, group, permissions, recordType, replace, &file)) return err;
  if (MgErr err = KeepOpened(path, file, refnum)) return err;
  RegisterCleanup(*refnum);
  return kErrNone;
}

MgErr RTFileClose(FileRefNum refnum) {
  if (!FIsARefNum(refnum)) return kErrArg;
  (void)RTSetCleanupProc(CleanupClose, CleanupArgument(refnum), kCleanupRemove);
  return CloseRefNumFile(refnum);
}

MgErr RTFileFlush(FileRefNum refnum) {
  File file = nullptr;
  if (FRefNumToFD(refnum, &file) != kErrNone) return kErrArg;
  return FFlush(file);
}

MgErr RTFileLockRange(FileRefNum refnum, int32 mode, int32 offset, int32 count, int32 lock) {
  File file = nullptr;
  if (FRefNumToFD(refnum, &file) != kErrNone || mode < 0 || mode >= kFilePosModeCount || count < 0) return kErrArg;
  return FLockOrUnlockRange(file, mode + 1, offset, count, lock);
}
