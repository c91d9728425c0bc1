/*
 * Turns a path into a live refnum in steps, where a failure closes the file opened before it, and
 * takes such a refnum apart again.
 */
#include "exec/files/file_refnum_open.h"

#include "exec/files/datalog.h"
#include "exec/files/file_refnum_record.h"
#include "zr/file_refnums.h"

MgErr OpenFileRefNum(Path path, int32 access, int32 deny, const TypeDesc *recordType, FileRefNum *refnum,
                     Bool32 *needsConversion) {
  *refnum = 0;
  *needsConversion = 0;
  File file = nullptr;
  if (MgErr err = FMOpen(&file, path, access, deny)) return err;
  if (recordType) {
    if (MgErr err = DatalogOpenCheck(file, recordType, nullptr, needsConversion)) {
      (void)FMClose(file);
      return err;
    }
  }
  // FNewRefNum leaves the file open when it fails, so it is closed here.
  if (MgErr err = FNewRefNum(path, file, refnum)) {
    (void)FMClose(file);
    *refnum = 0;
    return err;
  }
  return kErrNone;
}

void DiscardFileRefNum(FileRefNum *refnum) {
  // Closing comes first: FDisposeRefNum frees the record but leaves its file open.
  if (FileRefNumRec *record = FileRefNumRecord(*refnum))
    if (record->file) (void)FMClose(record->file);
  (void)FDisposeRefNum(*refnum);
  *refnum = 0;
}
