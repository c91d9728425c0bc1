// Positioning and sizing files through refnums (slots 405 and 392): byte
// offsets for byte streams, record numbers for datalog refnum types.
#include "exec/files/datalog.h"
#include "zr/file_prims.h"
#include "exec/files/file_refnum_record.h"

MgErr RTFileSetPos(FileRefNum refnum, const void *typeBase, int32 typeOffset, int32 mode, int32 offset,
                   int32 *position, int32 /*readFlags*/) {
  FileRefNumRec *record = FileRefNumRecord(refnum);
  if (!record || mode < 0 || mode >= kFilePosModeCount) return kErrArg;
  const TypeDesc *refnumType = TypeAtOffset(typeBase, typeOffset);
  if (const TypeDesc *recordType = refnumType ? DatalogRecordType(refnumType) : nullptr) {
    const MgErr err = DatalogSetPos(record->file, &record->currentRecord, recordType, mode, offset);
    if (position) *position = record->currentRecord;
    return err;
  }
  // A move by 0 from the current position does not seek; a clamped seek
  // (4) is passed on after the position is reported.
  const MgErr err = mode == 2 && offset == 0 ? kErrNone : FMSeek(record->file, offset, mode + 1);
  if (position) (void)FMTell(record->file, position);
  return err;
}

MgErr RTFileEOF(FileRefNum refnum, const void *typeBase, int32 typeOffset, int32 mode, int32 offset, int32 *end) {
  if (end) *end = 0;
  FileRefNumRec *record = FileRefNumRecord(refnum);
  if (!record || mode < 0 || mode >= kFilePosModeCount) return kErrArg;
  const TypeDesc *refnumType = TypeAtOffset(typeBase, typeOffset);
  File file = record->file;
  int32 result = 0;
  MgErr err = kErrNone;
  if (refnumType && DatalogRecordType(refnumType)) {
    err = DatalogEOF(file, &result);
  } else if (mode == 1 && offset == 0) {
    err = FGetEOF(file, &result);
  } else {
    int32 base = 0;
    if (mode == 1) err = FGetEOF(file, &base);
    if (mode == 2) err = FMTell(file, &base);
    result = base + offset;
    if (err == kErrNone) err = result < 0 ? kErrArg : FSetEOF(file, result);
  }
  if (end) *end = err == kErrNone ? result : 0;
  return err;
}
