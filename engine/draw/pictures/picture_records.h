// The framing of a recorded picture: a handle whose first word (machine
// order) is the length L of the records that follow; each record is a
// big-endian u16 opcode, a big-endian i32 data size D and D bytes of data.
// Readers step by D whatever they consumed. The reader below never looks
// past the handle: a length word larger than the handle holds is cut to
// it, and a record whose header or data reaches past the length ends the
// walk (overran() then tells it apart from a clean end).
#pragma once

#include <cstring>

#include "platform/big_endian.h"
#include "zr/types.h"

// Opcodes the image manager reads.
enum : int32 {
  kOpTDraw = 19,           // 0: i32 text handle
  kOpIDraw = 20,           // 0: i32 ImageID, then rects and colours
  kOpCopyBits = 29,        // a bitmap
  kOpNewPen = 30,          // a pen tool
  kOpNewFont = 31,         // a font tool
  kOpIDrawMasked = 39,     // as 20, then 36: i32 mask ImageID
  kOpCopyMaskedBits = 40,  // a bitmap with a one-bit mask
};
constexpr int32 kPictRecordHeader = 6;
constexpr int32 kPictLengthWord = 4;

class PictRecordReader {
 public:
  // The records of a picture block of size bytes (the whole handle).
  PictRecordReader(const uInt8 *block, int32 size) : block_(block) {
    int32 length = 0;
    if (block && size >= kPictLengthWord) std::memcpy(&length, block, kPictLengthWord);
    const int32 held = size >= kPictLengthWord ? size - kPictLengthWord : 0;
    end_ = kPictLengthWord + (length < 0 ? 0 : length > held ? held : length);
    at_ = kPictLengthWord;
  }
  // Moves to the next record: false at the end of the records or at one
  // that does not fit in them.
  bool Next() {
    if (record_ >= 0) at_ = record_ + kPictRecordHeader + size_;
    record_ = -1;
    if (at_ >= end_) return false;
    if (end_ - at_ < kPictRecordHeader) return Overrun();
    opcode_ = platform::LoadBig16(block_ + at_);
    size_ = int32(platform::LoadBig32(block_ + at_ + 2));
    if (size_ < 0 || size_ > end_ - at_ - kPictRecordHeader) return Overrun();
    record_ = at_;
    return true;
  }
  int32 opcode() const { return opcode_; }
  int32 size() const { return size_; }
  const uInt8 *data() const { return block_ + record_ + kPictRecordHeader; }
  // The first 32-bit word of the data at offset, 0 when the record is too
  // short to hold it.
  int32 Word(int32 offset) const {
    return offset >= 0 && size_ - offset >= 4 ? int32(platform::LoadBig32(data() + offset)) : 0;
  }
  bool overran() const { return overran_; }

 private:
  bool Overrun() {
    overran_ = true;
    return false;
  }
  const uInt8 *block_;
  int32 end_ = 0;
  int32 at_ = 0;
  int32 record_ = -1;
  int32 opcode_ = 0;
  int32 size_ = 0;
  bool overran_ = false;
};
