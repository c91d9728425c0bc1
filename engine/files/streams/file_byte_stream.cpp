// The byte stream at the position of an open file. The stream counts the
// bytes from the file position to the end of the file and keeps the count
// up to date as it reads, writes and moves. A pipe or a terminal has no
// position and no end known in advance: its stream is unbounded, its reads
// end where the other side stops, and its position is the count of bytes
// read through it.
//
// Nor can such a file move, while a scan reads ahead and moves back to
// give back what it did not use. The stream therefore keeps the latest
// bytes it read from an unbounded file in a block of twice kKeptBytes:
// the bytes before the cursor were read, the ones after it were given back
// (by a move back or a peek) and go out again before the file's. When the
// block is full its newest kKeptBytes move to the front, so a move back of
// up to kKeptBytes always works and each byte is moved at most once per
// kKeptBytes read.
#include <cstdarg>
#include <cstring>

#include "zr/debug.h"
#include "zr/file_refnums.h"
#include "zr/memory.h"
#include "zr/printf.h"
#include "zr/streams.h"

namespace {
int32 Deduct(int32 remaining, int32 used) { return used < remaining ? remaining - used : 0; }
constexpr int32 kKeptBlockBytes = 2 * FileByteStream::kKeptBytes;
}  // namespace

FileByteStream::~FileByteStream() {
  ReleasePtr();
  if (kept_) DSDisposePtr(kept_);
}

MgErr FileByteStream::Attach(File file) {
  file_ = file;
  remaining_ = 0;
  unbounded_ = false;
  read_ = 0;
  keptEnd_ = keptCursor_ = 0;
  int32 position = 0;
  // The file manager answers end of file when the file cannot be positioned.
  const MgErr tellErr = FMTell(file, &position);
  if (tellErr == kErrEOF) {
    if (!kept_ && !(kept_ = DSNewPtr(size_t(kKeptBlockBytes)))) return kErrMemFull;
    unbounded_ = true;
    remaining_ = kUnboundedRemaining;
    return kErrNone;
  }
  if (tellErr) return tellErr;
  int32 size = 0;
  if (MgErr err = FGetEOF(file, &size)) return err;
  remaining_ = Deduct(size, position);
  return kErrNone;
}

MgErr FileByteStream::AttachRefNum(uInt32 refnum) {
  File file = nullptr;
  if (MgErr err = FRefNumToFD(refnum, &file)) return err;
  return Attach(file);
}

int32 FileByteStream::Position() {
  if (unbounded_) return read_;
  int32 position = 0;
  return FMTell(file_, &position) ? 0 : position;
}

void FileByteStream::Consume(int32 used) {
  if (!unbounded_) remaining_ = Deduct(remaining_, used);
}

// The count of bytes read stops at the largest position rather than wrap.
void FileByteStream::ConsumeRead(int32 got) {
  Consume(got);
  read_ = got < kUnboundedRemaining - read_ ? read_ + got : kUnboundedRemaining;
}

int32 FileByteStream::TakeGivenBack(int32 n, UPtr out) {
  const int32 waiting = keptEnd_ - keptCursor_;
  const int32 count = n < waiting ? n : waiting;
  if (count <= 0) return 0;
  if (out) std::memcpy(out, kept_ + keptCursor_, size_t(count));
  keptCursor_ += count;
  ConsumeRead(count);
  return count;
}

// Called with no byte given back, so the new bytes follow the cursor.
void FileByteStream::Keep(const uInt8 *bytes, int32 n) {
  if (!unbounded_ || n <= 0) return;
  if (n >= kKeptBytes) {
    std::memcpy(kept_, bytes + (n - kKeptBytes), size_t(kKeptBytes));
    keptEnd_ = kKeptBytes;
  } else {
    if (keptEnd_ + n > kKeptBlockBytes) {
      std::memmove(kept_, kept_ + (keptEnd_ - kKeptBytes), size_t(kKeptBytes));
      keptEnd_ = kKeptBytes;
    }
    std::memcpy(kept_ + keptEnd_, bytes, size_t(n));
    keptEnd_ += n;
  }
  keptCursor_ = keptEnd_;
}

Bool32 FileByteStream::IsValid() { return file_ != nullptr; }

MgErr FileByteStream::Skip(int32 n) {
  if (n == 0) return kErrNone;
  if (!file_) return kErrArg;
  if (unbounded_) return SkipUnbounded(n);
  int32 move = n;
  if (move > remaining_) move = remaining_;
  const int32 position = Position();
  if (move < -position) move = -position;
  if (MgErr err = FMSeek(file_, move, kSeekFromCurrent)) return err;
  remaining_ -= move;
  return move != n ? kErrEOF : kErrNone;
}

// Back within the kept bytes; forward over the given-back bytes, then by
// the file's seek, which fails on a file without a position.
MgErr FileByteStream::SkipUnbounded(int32 n) {
  if (n < 0) {
    const int32 move = n < -keptCursor_ ? -keptCursor_ : n;
    keptCursor_ += move;
    read_ += move;
    return move != n ? kErrEOF : kErrNone;
  }
  const int32 passed = TakeGivenBack(n, nullptr);
  if (passed == n) return kErrNone;
  if (MgErr err = FMSeek(file_, n - passed, kSeekFromCurrent)) return err;
  ConsumeRead(n - passed);
  return kErrNone;
}

MgErr FileByteStream::PeekByte(uInt8 *byte) {
  if (keptCursor_ < keptEnd_) {
    *byte = kept_[keptCursor_];
    return kErrNone;
  }
  *byte = 0;
  int32 got = 0;
  const MgErr err = FMRead(file_, 1, &got, byte);
  // Only a byte actually read is given back: to the file where it can move
  // back, else to the kept bytes.
  if (got == 1 && unbounded_) {
    Keep(byte, 1);
    --keptCursor_;
  } else if (got == 1) {
    if (MgErr seekErr = FMSeek(file_, -1, kSeekFromCurrent)) return seekErr;
  }
  return err;
}

MgErr FileByteStream::ReadByte(uInt8 *byte) {
  if (TakeGivenBack(1, byte) == 1) return kErrNone;
  *byte = 0;
  int32 got = 0;
  const MgErr err = FMRead(file_, 1, &got, byte);
  Keep(byte, got);
  ConsumeRead(got);
  return err;
}

MgErr FileByteStream::Read(int32 n, int32 *actual, void *buffer) {
  if (actual) *actual = 0;
  if (n == 0) return kErrNone;
  if (n < 0) return kErrArg;
  const int32 count = n > remaining_ ? remaining_ : n;
  UPtr out = static_cast<UPtr>(buffer);
  const int32 given = TakeGivenBack(count, out);
  int32 fromFile = 0;
  const MgErr err = count > given ? FMRead(file_, count - given, &fromFile, out + given) : kErrNone;
  Keep(out + given, fromFile);
  ConsumeRead(fromFile);
  if (actual) *actual = given + fromFile;
  if (err) return err;
  return count < n ? kErrEOF : kErrNone;
}

MgErr FileByteStream::WriteByte(uInt8 byte) { return Write(&byte, 1); }

MgErr FileByteStream::Write(const void *bytes, int32 n) {
  int32 written = 0;
  const MgErr err = FMWrite(file_, n, &written, bytes);
  if (!err) Consume(written);
  return err;
}

MgErr FileByteStream::Fill(uInt8 value, int32 n) {
  if (n < 0) {
    DInternalWarn("invalid number of bytes: %d", int(n));
    return kErrNone;
  }
  for (int32 i = 0; i < n; ++i) {
    if (MgErr err = WriteByte(value)) return err;
  }
  return kErrNone;
}

UPtr FileByteStream::GetPtr(int32 n) {
  if (n < 0 || n > remaining_) return nullptr;
  ReleasePtr();
  block_ = DSNewPtr(size_t(n > 0 ? n : 1));
  if (!block_) return nullptr;
  if (Read(n, nullptr, block_)) {
    ReleasePtr();
    return nullptr;
  }
  return block_;
}

void FileByteStream::ReleasePtr() {
  if (block_) DSDisposePtr(block_);
  block_ = nullptr;
}

// The text is measured, formatted into a block of its size and written.
int32 FileByteStream::Printf(const char *format, ...) {
  const int32 formatLength = int32(strlen(format));
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int32 length = SPrintfv(nullptr, 0, format, formatLength, args);
  va_end(args);
  UPtr text = length > 0 ? DSNewPtr(size_t(length)) : nullptr;
  int32 written = -1;
  if (length == 0) {
    written = 0;
  } else if (text) {
    SPrintfv(reinterpret_cast<char *>(text), length, format, formatLength, again);
    written = Write(text, length) == kErrNone ? length : -1;
    DSDisposePtr(text);
  }
  va_end(again);
  return written;
}
