// Byte streams and input buffers.
//
// A ByteStream reads and writes bytes at a cursor over a memory block, a
// long string or an open file, and knows how many bytes remain after the
// cursor. An InputBuf hands out contiguous runs of input bytes, for the
// readers of stored forms. Both report problems as MgErr values: 4 when a
// request runs past the data, 1 for a bad count or a stream without data.
#pragma once

#include "zr/files.h"
#include "zr/strings.h"
#include "zr/types.h"

class ByteStream {
 public:
  virtual ~ByteStream();
  // Offset of the cursor from the start.
  virtual int32 Position() = 0;
  // Non-zero when the stream has data or a file.
  virtual Bool32 IsValid() = 0;
  // Moves the cursor by n bytes (back when negative); 4 when the move was
  // cut at either end.
  [[nodiscard]] virtual MgErr Skip(int32 n) = 0;
  // The byte at the cursor (0 and 4 at the end); ReadByte moves past it.
  [[nodiscard]] virtual MgErr PeekByte(uInt8 *byte) = 0;
  [[nodiscard]] virtual MgErr ReadByte(uInt8 *byte) = 0;
  // Copies up to n bytes into buffer; *actual (may be NULL) receives the
  // count, 4 when fewer than n remained.
  [[nodiscard]] virtual MgErr Read(int32 n, int32 *actual, void *buffer) = 0;
  [[nodiscard]] virtual MgErr WriteByte(uInt8 byte) = 0;
  [[nodiscard]] virtual MgErr Write(const void *bytes, int32 n) = 0;
  // Writes n copies of value; a negative n writes nothing.
  [[nodiscard]] virtual MgErr Fill(uInt8 value, int32 n) = 0;
  // n contiguous bytes from the cursor, which moves past them; NULL when
  // fewer remain. The bytes stay valid until ReleasePtr or the next GetPtr.
  virtual UPtr GetPtr(int32 n) = 0;
  virtual void ReleasePtr() = 0;
  // Formats with the engine's formatter at the cursor and moves past the
  // text; returns the bytes written, or -1 when the text could not all be
  // written.
  virtual int32 Printf(const char *format, ...) = 0;

  int32 Remaining() const { return remaining_; }

 protected:
  int32 remaining_ = 0;
};

// A stream over memory it neither owns nor resizes.
class MemByteStream final : public ByteStream {
 public:
  MemByteStream() = default;
  MemByteStream(void *start, int32 length);
  // Over the string's bytes; a NULL handle gives an empty stream.
  explicit MemByteStream(LStrHandle text);
  void AttachLStr(LStrHandle text);

  int32 Position() override;
  Bool32 IsValid() override;
  [[nodiscard]] MgErr Skip(int32 n) override;
  [[nodiscard]] MgErr PeekByte(uInt8 *byte) override;
  [[nodiscard]] MgErr ReadByte(uInt8 *byte) override;
  [[nodiscard]] MgErr Read(int32 n, int32 *actual, void *buffer) override;
  [[nodiscard]] MgErr WriteByte(uInt8 byte) override;
  [[nodiscard]] MgErr Write(const void *bytes, int32 n) override;
  [[nodiscard]] MgErr Fill(uInt8 value, int32 n) override;
  UPtr GetPtr(int32 n) override;
  void ReleasePtr() override;
  int32 Printf(const char *format, ...) override;

 private:
  UPtr start_ = nullptr;
  UPtr cursor_ = nullptr;
};

// A stream at the position of an open file it does not own; the bytes
// remaining run to the end of the file. On a file without a position (a
// pipe or a terminal) the stream is unbounded: Remaining stays at
// kUnboundedRemaining and Position counts the bytes read through the
// stream since it was attached (what it writes goes to the other end).
// Such a file cannot move, so the stream keeps the latest bytes read from
// it (at least kKeptBytes of them): a move back gives kept bytes back, and
// bytes given back or taken by a peek are handed out before the file's to
// the next read or forward skip. A move back past the kept bytes stops at
// the oldest one and answers 4; a move forward past the given-back bytes
// fails as the file's seek does. Bytes given back when the stream goes are
// gone from the file.
class FileByteStream final : public ByteStream {
 public:
  FileByteStream() = default;
  ~FileByteStream() override;
  [[nodiscard]] MgErr Attach(File file);
  // Attaches the open file of a file refnum; the refnum's error when it is
  // not live.
  [[nodiscard]] MgErr AttachRefNum(uInt32 refnum);

  int32 Position() override;
  Bool32 IsValid() override;
  [[nodiscard]] MgErr Skip(int32 n) override;
  [[nodiscard]] MgErr PeekByte(uInt8 *byte) override;
  [[nodiscard]] MgErr ReadByte(uInt8 *byte) override;
  [[nodiscard]] MgErr Read(int32 n, int32 *actual, void *buffer) override;
  [[nodiscard]] MgErr WriteByte(uInt8 byte) override;
  [[nodiscard]] MgErr Write(const void *bytes, int32 n) override;
  [[nodiscard]] MgErr Fill(uInt8 value, int32 n) override;
  // The bytes are read into a block the stream keeps until ReleasePtr.
  UPtr GetPtr(int32 n) override;
  void ReleasePtr() override;
  int32 Printf(const char *format, ...) override;

  static constexpr int32 kUnboundedRemaining = 0x7FFFFFFF;
  // The fewest bytes read from an unbounded file that a move back can
  // still give back.
  static constexpr int32 kKeptBytes = 4096;

 private:
  // Counts bytes read or written off the remaining ones.
  void Consume(int32 used);
  // Consume for bytes read, which also move an unbounded stream's position.
  void ConsumeRead(int32 got);
  // Hands out up to n bytes given back (into out unless it is NULL) and
  // moves past them; their count.
  int32 TakeGivenBack(int32 n, UPtr out);
  // Keeps n bytes just read from an unbounded file.
  void Keep(const uInt8 *bytes, int32 n);
  [[nodiscard]] MgErr SkipUnbounded(int32 n);

  File file_ = nullptr;
  UPtr block_ = nullptr;
  bool unbounded_ = false;
  int32 read_ = 0;  // bytes read since the stream was attached
  // The latest bytes read from an unbounded file, oldest first, in a block
  // of twice kKeptBytes: kept_[0, keptEnd_) were read, the cursor stands
  // at keptCursor_ and the bytes after it were given back.
  UPtr kept_ = nullptr;
  int32 keptEnd_ = 0;
  int32 keptCursor_ = 0;
};

class InputBuf {
 public:
  // The next n bytes, or NULL. Exact mode (actual NULL): all n bytes or
  // nothing. Partial mode: as many as are left, up to n, their number in
  // *actual, NULL when none are left. *error receives the buffer's error;
  // a buffer in error stays in error. A request of 0 bytes only reports
  // the error.
  virtual const uInt8 *GetBytes(uInt32 n, MgErr *error, int32 *actual) = 0;
  // Bytes handed out so far.
  virtual int32 Position() = 0;
  // Total size of the input; -1 when the buffer is in error.
  virtual int32 Size() = 0;
  // The bytes left, where they can be read in place without taking them:
  // their address, and their number in *available. NULL (and 0) where the
  // buffer cannot show them or is in error. Taking bytes afterwards hands
  // out these same bytes. By default a buffer shows none.
  virtual const uInt8 *Window(int32 *available);
  virtual ~InputBuf();
};

// Over a memory block the caller keeps; a NULL block or a size of 0 or
// less is error 1. Asking for more than is left in exact mode is error 74.
class MemInputBuf final : public InputBuf {
 public:
  MemInputBuf(const void *data, int32 size);
  ~MemInputBuf() override;
  const uInt8 *GetBytes(uInt32 n, MgErr *error, int32 *actual) override;
  int32 Position() override { return position_; }
  int32 Size() override { return error_ ? -1 : size_; }
  const uInt8 *Window(int32 *available) override;

 private:
  MgErr error_ = kErrNone;
  const uInt8 *data_;
  int32 size_;
  int32 position_ = 0;
};

// Over a long string whose handle it takes from the caller's variable
// (which is set to NULL) and disposes at the end; a NULL handle is error 1.
class LStrInputBuf final : public InputBuf {
 public:
  explicit LStrInputBuf(LStrHandle *text);
  ~LStrInputBuf() override;
  const uInt8 *GetBytes(uInt32 n, MgErr *error, int32 *actual) override;
  int32 Position() override { return position_; }
  int32 Size() override;

 private:
  int32 Length() const;

  LStrHandle text_;
  MgErr error_ = kErrNone;
  int32 position_ = 0;
};

// Over a file, read ahead through a buffer. Opened from a path (a regular
// file, for reading, others may not write; the buffer owns the file) or over an open
// file that stays the caller's: that file is left positioned just after
// the bytes handed out. Running past the end of the file in exact mode is
// error 4.
class FileInputBuf final : public InputBuf {
 public:
  explicit FileInputBuf(Path path);
  explicit FileInputBuf(File file);
  ~FileInputBuf() override;
  const uInt8 *GetBytes(uInt32 n, MgErr *error, int32 *actual) override;
  int32 Position() override { return total_; }
  int32 Size() override;

 private:
  void MakeBuffer();
  // Bytes the file can still supply beyond those already read ahead; -1
  // when its size or position cannot be had.
  int64 LeftInFile();

  File file_ = nullptr;
  bool ownsFile_;
  MgErr error_ = kErrNone;
  UHandle buffer_ = nullptr;
  int32 readIndex_ = 0;
  int32 fillIndex_ = 0;
  int32 capacity_ = 0;
  int32 total_ = 0;
};
