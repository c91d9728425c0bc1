// Reading, writing and positioning open files. Positions and sizes are
// 32-bit; the system's 64-bit values are cut to their low 32 bits.
#include <cerrno>
#include <cstdint>

#include "files/file_manager/staged_read.h"
#include "platform/files/file.h"
#include "zr/files.h"

MgErr FMRead(File file, int32 count, int32 *actual, UPtr buffer) {
  if (actual) *actual = 0;
  if (!file || count < 0 || (!buffer && count > 0)) return kErrArg;
  size_t done = 0;
  const int error = FileReadStaged(file, buffer, size_t(count), &done);
  if (actual) *actual = int32(done);
  if (error) return FErrnoToMgErr(error, 0);
  return int32(done) == count ? kErrNone : kErrEOF;
}

namespace {
// FMWrite and FMAppend: the same checks and answers around the platform's
// write at the position or at the end.
MgErr Write(File file, int32 count, int32 *actual, const void *buffer, bool append) {
  if (actual) *actual = 0;
  if (!file || count < 0) return kErrArg;
  if (count == 0 && !append) return kErrNone;
  if (!buffer && count > 0) return kErrArg;
  size_t done = 0;
  const int error = append ? platform::FileAppend(file, buffer, size_t(count), &done)
                           : platform::FileWrite(file, buffer, size_t(count), &done);
  if (actual) *actual = int32(done);
  return FErrnoToMgErr(error, 0);
}
}  // namespace

MgErr FMWrite(File file, int32 count, int32 *actual, const void *buffer) {
  return Write(file, count, actual, buffer, false);
}

MgErr FMAppend(File file, int32 count, int32 *actual, const void *buffer) {
  return Write(file, count, actual, buffer, true);
}

// A target inside 0..size is set; one past the end stops at the end and
// one before the start at 0, both with 4.
MgErr FMSeek(File file, int32 offset, int32 mode) {
  if (!file) return kErrArg;
  if (offset == 0 && mode == kSeekFromCurrent) return kErrNone;
  // The start and the end themselves are never clamped: no need to ask
  // the size first.
  if (offset == 0 && mode == kSeekFromEnd) {
    const int error = platform::FileSetPositionToEnd(file);
    return error ? FErrnoToMgErr(error, 0) : kErrNone;
  }
  if (offset == 0 && mode != kSeekFromCurrent) {
    const int error = platform::FileSetPosition(file, 0);
    return error ? FErrnoToMgErr(error, 0) : kErrNone;
  }
  int64_t size = 0, base = 0;
  if (int error = platform::FileSize(file, &size)) return FErrnoToMgErr(error, 0);
  if (mode == kSeekFromEnd) {
    base = size;
  } else if (mode == kSeekFromCurrent) {
    if (int error = platform::FileTell(file, &base)) return FErrnoToMgErr(error, 0);
  }
  const int64_t target = base + offset;
  const int64_t clamped = target < 0 ? 0 : target > size ? size : target;
  if (int error = platform::FileSetPosition(file, clamped)) return FErrnoToMgErr(error, 0);
  return clamped == target ? kErrNone : kErrEOF;
}

MgErr FMTell(File file, int32 *position) {
  if (!file || !position) return kErrArg;
  int64_t at = 0;
  if (int error = platform::FileTell(file, &at)) return FErrnoToMgErr(error, 0);
  *position = int32(uint32_t(at));
  return kErrNone;
}

MgErr FGetEOF(File file, int32 *size) {
  if (!file || !size) return kErrArg;
  int64_t bytes = 0;
  if (int error = platform::FileSize(file, &bytes)) return FErrnoToMgErr(error, 0);
  *size = int32(uint32_t(bytes));
  return kErrNone;
}

// The position is kept when it lies below the new size, else it moves to
// the new end.
MgErr FSetEOF(File file, int32 size) {
  if (!file || size < 0) return kErrArg;
  int64_t at = 0;
  if (int error = platform::FileTell(file, &at)) return FErrnoToMgErr(error, 0);
  if (int error = platform::FileSetSize(file, size)) return FErrnoToMgErr(error, 0);
  if (at > size && platform::FileSetPosition(file, size) != 0) return kErrIO;
  return kErrNone;
}

MgErr FFlush(File file) { return file ? kErrNone : kErrArg; }

MgErr FLockOrUnlockRange(File file, int32 mode, int32 offset, int32 count, int32 lock) {
  if (!file) return kErrArg;
  int64_t base = 0;
  if (mode == kSeekFromEnd) {
    if (int error = platform::FileSize(file, &base)) return FErrnoToMgErr(error, 0);
  } else if (mode == kSeekFromCurrent) {
    if (int error = platform::FileTell(file, &base)) return FErrnoToMgErr(error, 0);
  }
  const int64_t start = base + offset;
  if (start < 0 || count < 0) return kErrArg;
  // The system would take an empty range for "to the end of the file".
  if (count == 0) return kErrNone;
  const int error = platform::FileLockRange(file, start, count, lock != 0);
  // A range held by another process is reported as a sharing conflict.
  if (error == EAGAIN || error == EACCES) return kErrDenied;
  return FErrnoToMgErr(error, 0);
}
