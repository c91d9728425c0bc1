// The two error maps of the file manager: system error codes of the
// platform the engine was first written for, and C-library errno values.
#include <cerrno>

#include "platform/files/file.h"
#include "zr/files.h"

MgErr FWin32ErrToMgErr(int32 error) {
  switch (error) {
    case 2: case 3: case 267: return kErrNotFound;
    case 5: case 32: case 33: return kErrDenied;
    case 8: return kErrMemFull;
    case 80: case 183: return kErrExists;
    case 87: case 123: case 158: return kErrArg;
    default: return kErrIO;
  }
}

MgErr FErrnoToMgErr(int32 error, Bool32 missingIsArgument) {
  switch (error) {
    case 0: return kErrNone;
    case ENOENT:
    case ENOTDIR: return missingIsArgument ? kErrArg : kErrNotFound;
    case EBADF:
    case EINVAL:
    case ENAMETOOLONG: return kErrArg;
    case ENOMEM: return kErrMemFull;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY:
    case platform::kFileShareViolation: return kErrDenied;
    case EEXIST: return kErrExists;
    case EMFILE:
    case ENFILE: return kErrTooManyFiles;
    case ENOSPC:
    case EDQUOT: return kErrDiskFull;
    case ESPIPE: return kErrEOF;
    default: return kErrIO;
  }
}
