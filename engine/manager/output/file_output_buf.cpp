// The output buffer over a file. One reservation stays pending in the
// buffer handle until the next one, so a writer stores its bytes before
// they go to the file.
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/output_buf.h"

namespace {
constexpr int32 kInitialBuffer = 4096;
}  // namespace

FileOutputBuf::FileOutputBuf(Path path) : closeAtEnd_(true) {
  error_ = FCreateAlways(&file_, path, FGetDefPerm(0666), kAccessReadWrite, kDenyNone, nullptr);
  MakeBuffer();
}

FileOutputBuf::FileOutputBuf(File file) : file_(file), closeAtEnd_(false) { MakeBuffer(); }

void FileOutputBuf::MakeBuffer() {
  buffer_ = DSNewHandle(kInitialBuffer);
  if (buffer_)
    bufferCapacity_ = kInitialBuffer;
  else if (!error_)
    error_ = kErrMemFull;
}

FileOutputBuf::~FileOutputBuf() {
  (void)Close();  // a failure lands in error_, reported below
  if (buffer_) DSDisposeHandle(buffer_);
  if (error_) DPrintf("FileOutputBuf finished with %d error", int(error_));
}

void FileOutputBuf::WritePending() {
  if (pending_ == 0) return;
  const int32 count = pending_;
  pending_ = 0;
  if (error_) return;
  int32 actual = 0;
  if (MgErr err = FMWrite(file_, count, &actual, *buffer_))
    error_ = err;
  else if (actual != count)
    error_ = kErrEOF;
}

MgErr FileOutputBuf::Close() {
  if (file_) WritePending();
  if (file_ && closeAtEnd_) {
    const MgErr err = FMClose(file_);
    if (!error_) error_ = err;
  }
  file_ = nullptr;
  return error_;
}

UPtr FileOutputBuf::Reserve(uInt32 n, MgErr *error) {
  if (!error_ && n > 0) {
    if (!file_ || !buffer_) {
      error_ = kErrArg;
    } else {
      WritePending();
      if (!error_ && n > uInt32(bufferCapacity_)) {
        if (n > 0x7FFFFFFF)
          error_ = kErrMemFull;
        else if (MgErr err = DSSetHandleSize(buffer_, int32(n)))
          error_ = err;
        else
          bufferCapacity_ = int32(n);
      }
    }
  }
  *error = error_;
  if (error_ || n == 0) return nullptr;
  pending_ = int32(n);
  position_ += int32(n);
  return *buffer_;
}
