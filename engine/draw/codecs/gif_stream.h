// The byte source of the GIF reader: a file opened for reading, with its
// size taken once at opening. A stream that failed to open fails every
// read with 1.
#pragma once

#include "zr/files.h"
#include "zr/path.h"
#include "zr/types.h"

class GIFStream {
 public:
  GIFStream() = default;
  ~GIFStream() { Close(); }
  GIFStream(const GIFStream &) = delete;
  GIFStream &operator=(const GIFStream &) = delete;

  // Opens the file at path: its size from the file's information, then
  // the file itself; either failure leaves the stream not open.
  [[nodiscard]] MgErr Open(Path path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  int32 Size() const { return size_; }
  int32 Position() const { return position_; }

  // Reads count bytes: 0; 1 when the stream is not open; 4 when the file
  // ends first; the file's error otherwise.
  [[nodiscard]] MgErr Read(void *to, int32 count);
  [[nodiscard]] MgErr ReadByte(uInt8 *byte) { return Read(byte, 1); }
  // Reads a little-endian 16-bit value.
  [[nodiscard]] MgErr ReadU16(uInt16 *value);
  // Moves to an absolute position: 4 outside 0 .. size.
  [[nodiscard]] MgErr Seek(int32 position);
  // Whether the next byte is expected; a different byte is put back (as is
  // nothing, at the end of the file).
  bool Peek(uInt8 expected);

 private:
  File file_ = nullptr;
  int32 position_ = 0;
  int32 size_ = 0;
};
