// Datalog files: a sequence of records of one type, the record type, which
// the file stores itself. The file primitives reach these functions when a
// refnum's type is a datalog refnum type (code 0x70, refnum kind 1 and a
// defined record type after the kind word).
//
// Every function takes the open file and the refnum's current record (the
// index of the record the next read addresses); the caller keeps both in
// its refnum record. Datalog files come from outside: their header, stored
// type, record count and index offsets are checked against the file before
// use. A damaged file answers 71 (not a datalog), 6 or 4 (end of file).
#pragma once

#include "zr/files.h"
#include "zr/path.h"
#include "zr/type_desc.h"

enum : MgErr {
  kErrNotDatalog = 71,       // not a datalog file, or one of another record type
  kErrDatalogTooNew = 1125,  // conversion of a file of this engine's version or newer
  kErrDatalogTooOld = 1126,  // conversion of a file of a version below 2
};

// The record type of a datalog refnum type, else null (a byte-stream type).
const TypeDesc *DatalogRecordType(const TypeDesc *refnumType);

// Makes a new datalog file (FCreateAlways when replace is set, else
// FCreate) and writes its header and stored record type; a null record type
// leaves the file empty. 1 for a bad path, deny mode outside 0..2 or a group
// of negative length. On success *file is the open file; on any error the
// file is closed and *file is null. The caller makes the refnum and
// registers its clean-up (the create primitive, slot 399) or not (convert).
[[nodiscard]] MgErr DatalogCreate(Path path, int32 deny, LStrHandle group, const int16 *permissions,
                                  const TypeDesc *recordType, Bool32 replace, File *file);

// The open check: 0 when the file is a valid datalog of the expected record
// type (71 otherwise; with a null expected type only validity counts), 6
// when a version-3 file's stored type fails the old-type test. *version
// (may be null) receives the file's version for a valid datalog, else 0;
// *needsConversion (may be null) is set when its type was mutated or its
// version is below 0x06002000. The file position is restored.
[[nodiscard]] MgErr DatalogOpenCheck(File file, const TypeDesc *expected, uInt32 *version, Bool32 *needsConversion);

// Converts the open datalog *file at path into the current form: the new
// file is written beside it (same folder) and renamed over it, then opened
// with access and deny into *file, with *currentRecord 0. On any failure
// before the rename the old file is left as it was (and stays open in
// *file) and the partial new file is removed; when only the reopening of
// the converted file fails, *file is null. 1125 for a file of this
// engine's version or newer, 1126 below version 2.
[[nodiscard]] MgErr DatalogConvert(Path path, File *file, int32 *currentRecord, int32 access, int32 deny);

// Positions at record base + offset, base 0 (mode 0), the record count
// (mode 1) or *currentRecord (mode 2). A target outside 0..count is
// clamped and answers 4 after positioning. *currentRecord becomes the
// target.
[[nodiscard]] MgErr DatalogSetPos(File file, int32 *currentRecord, const TypeDesc *recordType, int32 mode,
                                  int32 offset);

// Positions as DatalogSetPos, then reads one record into data (the record
// type's in-place value) in the data version of readerFlags (the flatten
// flags of zr/flatten.h: 0 the current form, 1 the 4.x form, 8 the form
// of measurement data before 0x07004034). *currentRecord grows by 1 on
// success. 4 at the end of the file.
[[nodiscard]] MgErr DatalogRead(File file, int32 *currentRecord, const TypeDesc *recordType, int32 mode,
                                int32 offset, int32 readerFlags, void *data);

// Positions as DatalogSetPos, then reads records into *array, an array
// handle of the record type with dims dimensions whose sizes are counts
// (outermost first; with one dimension -1 reads to the end). Fixed-size
// records are read as one block, variable-size ones one at a time through
// the index. When the file ends first the array is rectangularised (the
// sizes kept from the innermost outward, the rest padded with default
// records) and the answer is 4; a damaged index answers 6 with the records
// read before it. *currentRecord advances by the records read.
[[nodiscard]] MgErr DatalogReadRecords(File file, int32 *currentRecord, const TypeDesc *recordType, int32 mode,
                                       int32 offset, int32 dims, const int32 *counts, int32 readerFlags,
                                       UHandle *array);

// Appends the data: one record when dataType is the record type, else an
// array of records (dataType an array of the record type; any other type is
// 1). *currentRecord becomes the record count.
[[nodiscard]] MgErr DatalogWrite(File file, int32 *currentRecord, const TypeDesc *recordType,
                                 const TypeDesc *dataType, const void *data);

// The record count from the header; nothing changes.
[[nodiscard]] MgErr DatalogEOF(File file, int32 *count);
