// Modification dates of files, in seconds since 1904-01-01 UTC.
#include "files/file_manager/native_name_buffer.h"
#include "platform/files/file.h"
#include "platform/files/file_system.h"
#include "zr/time.h"

MgErr FGetModDateOfFile(Path path, File file, uInt32 *modified, int32 *readOnly) {
  if (!modified) return kErrArg;
  *modified = 0;
  if (readOnly) *readOnly = 0;
  int64_t seconds = 0;
  bool locked = false;
  if (file) {
    if (int error = platform::FileTimes(file, &seconds, &locked)) return FErrnoToMgErr(error, 0);
  } else {
    if (!FIsAbsPath(path)) return kErrArg;
    // A volume and the computer level have no date.
    if (FDepth(path) < 2) return kErrNone;
    NativeName name;
    if (MgErr err = name.From(path)) return err;
    platform::FileStatus status;
    if (int error = name.StatusFollowingLinks(&status)) return FErrnoToMgErr(error, 0);
    seconds = status.modified;
    locked = status.readOnly;
  }
  *modified = EngineSeconds32(seconds);
  if (readOnly) *readOnly = locked;
  return kErrNone;
}

// On systems of the family this engine runs as, the file system updates
// modification times itself; nothing is done.
MgErr FTouchModDate(Path) { return kErrNone; }
