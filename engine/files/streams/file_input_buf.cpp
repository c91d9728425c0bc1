// The input buffer over a file.
//
// Bytes are read ahead into a DS handle: [readIndex, fillIndex) are read
// but not yet handed out. A request larger than the buffer grows it to the
// request; a request that runs past the buffer's end first moves the unread
// bytes to the start. Reads ask for 4096 bytes more than the request so
// that small requests cost one file read per block.
//
// Before the buffer grows, a request is measured against what the file can
// still supply, so a count read from a damaged file never makes the buffer
// larger than the file: asking for more than is left is the end-of-file
// error at once (exact mode) or is cut to what is left (partial mode).
#include <cstdint>
#include <cstring>

#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/streams.h"

namespace {
constexpr int32 kBufferSize = 4096;
}  // namespace

FileInputBuf::FileInputBuf(Path path) : ownsFile_(true) {
  error_ = FMOpenRegular(&file_, path, kAccessRead, kDenyWrite);
  MakeBuffer();
}

FileInputBuf::FileInputBuf(File file) : file_(file), ownsFile_(false) {
  if (!file) error_ = kErrArg;
  MakeBuffer();
}

void FileInputBuf::MakeBuffer() {
  if (error_) return;
  buffer_ = DSNewHandle(kBufferSize);
  if (!buffer_)
    error_ = kErrMemFull;
  else
    capacity_ = kBufferSize;
}

FileInputBuf::~FileInputBuf() {
  if (buffer_) DSDisposeHandle(buffer_);
  if (file_ && ownsFile_) {
    const MgErr err = FMClose(file_);
    if (!error_) error_ = err;
  } else if (file_ && fillIndex_ > readIndex_) {
    // Give back what was read ahead, so the caller's file stands just
    // after the bytes that were handed out.
    if (MgErr err = FMSeek(file_, -(fillIndex_ - readIndex_), kSeekFromCurrent))
      DPrintf("FileInputBuf could not give back its read-ahead: %d", int(err));
  }
  if (error_) DPrintf("FileInputBuf finished with %d error", int(error_));
}

int64 FileInputBuf::LeftInFile() {
  int32 size = 0, position = 0;
  if (FGetEOF(file_, &size) || FMTell(file_, &position)) return -1;
  const int64 left = int64(uInt32(size)) - int64(uInt32(position));
  return left > 0 ? left : 0;
}

const uInt8 *FileInputBuf::GetBytes(uInt32 n, MgErr *error, int32 *actual) {
  *error = error_;
  if (actual) *actual = 0;
  if (error_ || n == 0) return nullptr;
  const int32 unread = fillIndex_ - readIndex_;
  const int64 left = LeftInFile();
  const int64 available = left < 0 ? int64(INT32_MAX) - kBufferSize : unread + left;
  if (int64(n) > available) {
    if (!actual) {
      *error = error_ = kErrEOF;
      return nullptr;
    }
    if (available == 0) return nullptr;
    n = uInt32(available);
  }
  const int32 want = int32(n);
  if (capacity_ < want) {
    if (MgErr err = DSSetHandleSize(buffer_, want)) {
      *error = error_ = err;
      return nullptr;
    }
    capacity_ = want;
  }
  if (readIndex_ + want > capacity_) {
    memmove(*buffer_, *buffer_ + readIndex_, size_t(unread));
    readIndex_ = 0;
    fillIndex_ = unread;
  }
  if (unread < want) {
    const int32 ask = capacity_ - fillIndex_ < want + kBufferSize ? capacity_ - fillIndex_ : want + kBufferSize;
    int32 got = 0;
    error_ = FMRead(file_, ask, &got, *buffer_ + fillIndex_);
    fillIndex_ += got;
    if (error_ == kErrEOF && (fillIndex_ - readIndex_ >= want || actual)) error_ = kErrNone;
  }
  *error = error_;
  const int32 count = fillIndex_ - readIndex_ < want ? fillIndex_ - readIndex_ : want;
  if (error_ || count == 0) return nullptr;
  const uInt8 *at = *buffer_ + readIndex_;
  readIndex_ += count;
  total_ += count;
  if (actual) *actual = count;
  return at;
}

int32 FileInputBuf::Size() {
  int32 size = 0;
  if (error_ || FGetEOF(file_, &size)) return -1;
  return size;
}
