// What the library operations share: the outcome of an operation (its
// error and the message that goes with it) and the operations themselves.
#pragma once

#include "files/library_operations/library_operations.h"
#include "zr/resources.h"

namespace libops {

// Items of the engine's message list 14551.
enum : int32 {
  kMsgNone = 0,
  kMsgSourceName = 1,
  kMsgDestinationName = 2,
  kMsgExtract = 3,
  kMsgLibraryPath = 4,
  kMsgOpenLibrary = 5,
  kMsgRemoveEntry = 6,
  kMsgNotAResourceFile = 7,
  kMsgWrongFileType = 8,
  kMsgCreateLibrary = 10,
  kMsgAddFile = 17,
  kMsgLibraryIsFolder = 19,
  kMsgDestinationIsFolder = 22,
  kMsgBadMode = 23,
  kMsgBadPath = 24,
  kMsgDestinationIsLibrary = 25,
  kMsgNameInLibrary = 26,
};

// What an operation ends with. The first failure is kept.
struct Outcome {
  MgErr err = kErrNone;
  int32 item = kMsgNone;
  uInt8 text[256] = {0};  // a message of its own, in place of an item
  // A library this call created and that goes again when the call fails;
  // it is removed once caching has ended, so no cached working copy
  // writes it back afterwards.
  Path createdLibrary = nullptr;

  bool Failed() const { return err != kErrNone; }
  MgErr Fail(MgErr error, int32 message) {
    if (err == kErrNone) {
      err = error;
      item = message;
    }
    return err;
  }
};

// Sets *h to the bytes: a held handle is resized, a NULL one made (DS).
[[nodiscard]] MgErr PutText(LStrHandle *h, const void *bytes, int32 length);

// True for the engine's library file type and creator.
bool IsEngineLibrary(uInt32 type, uInt32 creator);

// Operations 0 and 1.
[[nodiscard]] MgErr EntryInformation(bool set, Path path, LibEntryInfoRec *info);
// Operations 2 and 3.
void CopyOrMove(bool move, Path from, Path to, Outcome *out);
// Adds the file at from to a library as the file named by to (the library
// is created when missing).
void CopyIntoLibrary(Path to, Path from, Outcome *out);
// Modes of ExtractOrDelete.
enum : int32 { kDelete = 0, kMoveOut = 1, kCopyOut = 2 };
void ExtractOrDelete(Path from, Path to, int32 mode, Outcome *out);
// A move whose two paths lie in the same library.
[[nodiscard]] MgErr RenameInLibrary(Path library, ConstPStr oldName, ConstPStr newName);
// Operation 5.
[[nodiscard]] MgErr ListLibrary(Path library, UHandle list);
// Disposes the handles of a listing's records and cuts it to count 0.
void EmptyListing(UHandle list);

}  // namespace libops
