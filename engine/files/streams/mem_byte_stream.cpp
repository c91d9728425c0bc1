// The byte stream over a memory block or a long string's bytes.
//
// The stream keeps the start, the cursor and the bytes remaining after the
// cursor; the length of the block is their sum. A move past either end
// stops at that end with 4, so Position and Remaining always add up to the
// length.
#include <cstdarg>
#include <cstring>

#include "zr/printf.h"
#include "zr/streams.h"

ByteStream::~ByteStream() = default;

MemByteStream::MemByteStream(void *start, int32 length)
    : start_(static_cast<UPtr>(start)), cursor_(static_cast<UPtr>(start)) {
  remaining_ = start && length > 0 ? length : 0;
}

MemByteStream::MemByteStream(LStrHandle text) { AttachLStr(text); }

void MemByteStream::AttachLStr(LStrHandle text) {
  start_ = cursor_ = text ? LStrBuf(*text) : nullptr;
  remaining_ = text && LStrLen(*text) > 0 ? LStrLen(*text) : 0;
}

int32 MemByteStream::Position() { return int32(cursor_ - start_); }

Bool32 MemByteStream::IsValid() { return start_ != nullptr; }

MgErr MemByteStream::Skip(int32 n) {
  if (!start_) return kErrArg;
  if (n > remaining_) {
    cursor_ += remaining_;
    remaining_ = 0;
    return kErrEOF;
  }
  if (n < -Position()) {
    remaining_ += Position();
    cursor_ = start_;
    return kErrEOF;
  }
  cursor_ += n;
  remaining_ -= n;
  return kErrNone;
}

MgErr MemByteStream::PeekByte(uInt8 *byte) {
  if (remaining_ == 0) {
    *byte = 0;
    return kErrEOF;
  }
  *byte = *cursor_;
  return kErrNone;
}

MgErr MemByteStream::ReadByte(uInt8 *byte) {
  const MgErr err = PeekByte(byte);
  if (!err) {
    ++cursor_;
    --remaining_;
  }
  return err;
}

MgErr MemByteStream::Read(int32 n, int32 *actual, void *buffer) {
  if (actual) *actual = 0;
  if (n == 0) return kErrNone;
  if (!start_ || n < 0) return kErrArg;
  const int32 count = n > remaining_ ? remaining_ : n;
  memcpy(buffer, cursor_, size_t(count));
  cursor_ += count;
  remaining_ -= count;
  if (actual) *actual = count;
  return count < n ? kErrEOF : kErrNone;
}

MgErr MemByteStream::WriteByte(uInt8 byte) {
  if (remaining_ == 0) return kErrEOF;
  *cursor_++ = byte;
  --remaining_;
  return kErrNone;
}

MgErr MemByteStream::Write(const void *bytes, int32 n) {
  if (n < 0) return kErrArg;
  const int32 count = n > remaining_ ? remaining_ : n;
  if (count > 0) memcpy(cursor_, bytes, size_t(count));
  cursor_ += count;
  remaining_ -= count;
  return count < n ? kErrEOF : kErrNone;
}

MgErr MemByteStream::Fill(uInt8 value, int32 n) {
  if (n < 0) return kErrNone;
  const int32 count = n > remaining_ ? remaining_ : n;
  if (count > 0) memset(cursor_, value, size_t(count));
  cursor_ += count;
  remaining_ -= count;
  return count < n ? kErrEOF : kErrNone;
}

UPtr MemByteStream::GetPtr(int32 n) {
  if (n < 0 || n > remaining_) return nullptr;
  const UPtr at = cursor_;
  cursor_ += n;
  remaining_ -= n;
  return at;
}

void MemByteStream::ReleasePtr() {}

// The formatter writes straight at the cursor and stops at what is left.
int32 MemByteStream::Printf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int32 written = SPrintfv(reinterpret_cast<char *>(cursor_), remaining_, format, int32(strlen(format)), args);
  va_end(args);
  cursor_ += written;
  remaining_ -= written;
  return written;
}
