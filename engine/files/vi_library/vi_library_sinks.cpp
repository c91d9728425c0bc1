// Sinks for expanded library entries: the bytes of a handle sized for the
// whole output, or an open file written piece by piece.
#include "zr/memory.h"
#include "zr/vi_library.h"

MgErr HandleEntrySink::Reserve(int32 size, uInt8 **buffer) {
  *buffer = nullptr;
  if (!h_ || size < 0 || size > AZGetHandleSize(h_) - filled_) return kErrArg;
  *buffer = *h_ + filled_;
  return kErrNone;
}

MgErr HandleEntrySink::Commit(int32 size) {
  filled_ += size;
  return kErrNone;
}

FileEntrySink::~FileEntrySink() {
  if (buffer_) AZDisposeHandle(buffer_);
}

MgErr FileEntrySink::Reserve(int32 size, uInt8 **buffer) {
  *buffer = nullptr;
  if (size < 0) return kErrArg;
  if (!buffer_) {
    buffer_ = AZNewHandle(size_t(size));
    if (!buffer_) return kErrMemFull;
  } else if (AZGetHandleSize(buffer_) < size && AZSetHandleSize(buffer_, size) != kErrNone) {
    return kErrMemFull;
  }
  *buffer = *buffer_;
  return kErrNone;
}

MgErr FileEntrySink::Commit(int32 size) {
  int32 written = 0;
  const MgErr err = FMWrite(file_, size, &written, *buffer_);
  if (err != kErrNone) return err;
  return written == size ? kErrNone : kErrDiskFull;
}
