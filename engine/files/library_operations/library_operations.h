// The library operations: VIs manage VI libraries as if they were folders,
// reading and changing the directory information of a file inside a
// library, copying and moving files into and out of libraries, renaming
// and deleting files inside them and listing them.
#pragma once

#include <cstddef>

#include "zr/path.h"
#include "zr/strings.h"
#include "zr/types.h"

// Operations of Libraryn.
enum : int16 {
  kLibOpGetInfo = 0,
  kLibOpSetInfo = 1,
  kLibOpCopy = 2,
  kLibOpMove = 3,
  kLibOpDelete = 4,
  kLibOpList = 5,
};

// Directory information of a file inside a library (operations 0 and 1).
struct LibEntryInfoRec {
  uInt32 created;      // seconds since 1904-01-01
  uInt32 modified;
  LStrHandle type;     // four characters
  LStrHandle creator;  // always the engine's
  int32 version;       // the file's version word
  int32 size;          // bytes of the file, uncompressed
  int32 topLevel;      // 1 for a top-level VI
};
static_assert(offsetof(LibEntryInfoRec, type) == 8 && offsetof(LibEntryInfoRec, version) == 16 &&
              offsetof(LibEntryInfoRec, topLevel) == 24 && sizeof(LibEntryInfoRec) == 28);

// One entry of a listing (operation 5); the list handle holds {i32 count,
// records} in directory order.
struct LibListRec {
  LStrHandle name;
  uInt32 created;
  uInt32 modified;
  LStrHandle type;
  LStrHandle creator;
  int32 version;
};
static_assert(offsetof(LibListRec, created) == 4 && offsetof(LibListRec, type) == 12 &&
              offsetof(LibListRec, version) == 20 && sizeof(LibListRec) == 24);

// Runs one operation on path (and path2 for copy and move) with library
// caching raised. The error code, a flag set exactly when it is not 0, and
// the message text (item of the engine's string list 14551, empty for none)
// are reported through the out-parameters; the list is cut to count 0
// first and filled by operation 5. Returns 2 when the error code is 2,
// else 0.
ZR_EXPORT [[nodiscard]] MgErr Libraryn(int16 operation, Path path, Path path2, LibEntryInfoRec *info, UHandle list,
                                       uInt8 *errorFlag, int32 *errorCode, LStrHandle message);
