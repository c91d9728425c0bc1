// The GIF reader's byte source over a file.
#include "draw/codecs/gif_stream.h"

#include "zr/errors.h"

// Whatever was open is closed first, so a stream can be opened again. The members are set only
// once the size check and the opening have both succeeded: each failure leaves file_ null and both
// numbers 0.
MgErr GIFStream::Open(Path path) {
  Close();
  FileInfo info{};
  MgErr err = FGetInfo(path, &info);
  if (err != kErrNone) return err;
  // Files of 2 GiB and more are no GIF the engine reads.
  if (info.size > uInt32(INT32_MAX)) return kErrArg;
  File file = nullptr;
  err = FMOpenRegular(&file, path, kAccessRead, kDenyNone);
  if (err != kErrNone) return err;
  file_ = file;
  size_ = int32(info.size);
  position_ = 0;
  return kErrNone;
}

void GIFStream::Close() {
  if (!file_) return;
  // A file opened for reading has nothing to lose at closing.
  (void)FMClose(file_);
  file_ = nullptr;
  position_ = size_ = 0;
}

MgErr GIFStream::Read(void *to, int32 count) {
  if (!file_) return kErrArg;
  if (count <= 0) return kErrNone;
  int32 actual = 0;
  const MgErr err = FMRead(file_, count, &actual, static_cast<UPtr>(to));
  // The position moves by the bytes really delivered, on an error or a short read too, so that it
  // does not claim bytes the caller never got.
  position_ += actual;
  if (err != kErrNone) return err;
  return actual == count ? kErrNone : kErrEOF;
}

MgErr GIFStream::ReadU16(uInt16 *value) {
  uInt8 bytes[2];
  const MgErr err = Read(bytes, 2);
  *value = err == kErrNone ? uInt16(bytes[0] | bytes[1] << 8) : 0;
  return err;
}

MgErr GIFStream::Seek(int32 position) {
  if (!file_) return kErrArg;
  if (position < 0 || position > size_) return kErrEOF;
  const MgErr err = FMSeek(file_, position, kSeekFromStart);
  if (err != kErrNone) return err;
  position_ = position;
  return kErrNone;
}

bool GIFStream::Peek(uInt8 expected) {
  // Noted before the read, because Read has already moved the position when the byte is compared.
  // A match leaves the byte consumed.
  const int32 at = position_;
  uInt8 byte = 0;
  if (Read(&byte, 1) != kErrNone) {
    (void)Seek(at);
    return false;
  }
  if (byte == expected) return true;
  (void)Seek(at);
  return false;
}
