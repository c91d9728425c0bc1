// Whether a path names a file or a folder.
#include "files/file_manager/native_name_buffer.h"
#include "platform/files/file_system.h"
#include "zr/debug.h"

// Gives 0 for nothing found, 1 for a file and 2 for a folder, judging a link by its target;
// FCheckIsFolder maps these answers to errors. A failed name conversion or status lookup also
// counts as 0.
int32 FExists(Path path) {
  if (!FIsAbsPath(path)) return 0;
  if (FIsEmptyPath(path)) return 2;  // the computer level
  NativeName name;
  if (name.From(path) != kErrNone) return 0;
  platform::FileStatus status;
  if (name.StatusFollowingLinks(&status) != 0) return 0;
  return status.folder ? 2 : 1;
}

MgErr FCheckIsFolder(Path path) {
  switch (FExists(path)) {
    case 0: return kErrNotFound;
    case 1: return kErrArg;
    case 2: return kErrNone;
    default:
      DWarn("Someone changed what FExists returns");
      return kErrNotFound;
  }
}
