// The record behind a file refnum, for the file primitives and the
// datalog branches of read, write, set position and end of file, which
// work on its file and current record.
//
// The record is made by FNewRefNum and stays at one address until the
// refnum is disposed, so a caller may keep the pointer for the length of
// one primitive. Nothing in it is locked: the file position belongs to the
// file manager, and the only part that several threads share on purpose,
// the flatten buffer, is taken through the atomic in-use bit.
#pragma once

#include "zr/file_refnums.h"
#include "zr/type_desc.h"

struct FileRefNumRec {
  Path path;              // private copy of the file's path
  File file;              // the open file
  int32 currentRecord;    // datalog: the record the next read addresses; 0 at creation
  UHandle flattenBuffer;  // kept between typed writes; null until first used
  uInt16 flags;           // kFileRefNumBufferInUse; changed atomically only
};

enum : uInt16 {
  kFileRefNumBufferInUse = 0x0001,
};

// The record of a live file refnum; null for 0 or a dead refnum.
FileRefNumRec *FileRefNumRecord(FileRefNum refnum);

// Takes the flatten buffer with an atomic test-and-set of the in-use bit:
// true when the caller now holds record->flattenBuffer (it may resize or
// create it in place), false when another writer holds it, in which case
// the caller flattens into a handle of its own.
bool FileRefNumTakeBuffer(FileRefNumRec *record);
// Gives the buffer back (atomic test-and-reset of the in-use bit).
void FileRefNumGiveBackBuffer(FileRefNumRec *record);

// A type passed by compiled code as a pair (base of the VI's type table,
// byte offset of the descriptor in it); null for a null base.
inline const TypeDesc *TypeAtOffset(const void *base, int32 offset) {
  return base ? static_cast<const TypeDesc *>(base) + offset : nullptr;
}
