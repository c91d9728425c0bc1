// The framing of a recorded picture: a handle whose first word (machine
// order) is the length L of the records that follow; each record is a
// big-endian u16 opcode, a big-endian i32 data size D and D bytes of data.
// Readers step by D whatever they consumed. The reader below never looks
// past the handle: a length word larger than the handle holds is cut to
// it, and a record whose header or data reaches past the length ends the
// walk (overran() then tells it apart from a clean end). The field cursor
// at the end reads one record's fields in order and never past its data;
// the readers of each kind of record (picture_record_read.h) use it.
#pragma once

#include <cstring>

#include "draw/draw_services.h"
#include "platform/big_endian.h"
#include "zr/geometry.h"
#include "zr/types.h"

// The opcodes the drawing calls record are in draw/draw_services.h; these
// are the rest, which readers meet too.
enum : int32 {
  kOpInvalid = 0,           // never valid
  kOpTDraw = 19,            // 0: i32 text handle
  kOpIDraw = 20,            // 0: i32 ImageID, then rects and colours
  kOpLimitClip = 21,        // 0: rect
  kOpRestoreClip = 23,      // no data; ignored
  kOpFlushTables = 28,      // not valid in a stream
  kOpCopyBits = 29,         // a bitmap
  kOpNewPen = 30,           // a pen tool
  kOpNewFont = 31,          // a font tool
  kOpNewText = 32,          // a placeholder tool
  kOpNewImage = 33,         // a placeholder tool
  kOpPaintIconMask = 36,    // readers reject it
  kOpIDrawMasked = 39,      // as 20, then 36: i32 mask ImageID
  kOpCopyMaskedBits = 40,   // a bitmap with a one-bit mask
  kOpSetPictPenState = 41,  // as 3, the pen the engine's own index
  kOpReserved = 45,         // no data; ignored
  kOpRenderScene = 46,      // rect, scene length, scene bytes
  kOpCopyAlphaBits = 47,    // a bitmap whose pixels carry alpha
  kOpDrawRegistered = 48,   // a registered image's key, then as 20
  kOpLast = 48,
};
// A colour stored as "the colour in force where the picture plays".
constexpr uInt32 kPictCurrentColour = 0x01000001;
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
  // Stands on the record whose opcode word lies at offset (one Next found
  // before): false when no whole record lies there.
  bool At(int32 offset) {
    record_ = -1;
    at_ = offset;
    return offset >= kPictLengthWord && Next();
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
  // The offset of the record's opcode word from the start of the block.
  int32 offset() const { return record_; }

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

// Reads the fields of one record's data in order, big-endian, never past
// the record's data size: a field that does not fit reads as 0 and marks
// the cursor short, and the record's reader then refuses the record.
class PictFieldCursor {
 public:
  PictFieldCursor(const uInt8 *data, int32 size) : data_(data), size_(size) {}
  explicit PictFieldCursor(const PictRecordReader &record) : PictFieldCursor(record.data(), record.size()) {}
  int16 I16() { return Fits(2) ? int16(platform::LoadBig16(Take(2))) : 0; }
  int32 I32() { return Fits(4) ? int32(platform::LoadBig32(Take(4))) : 0; }
  float F32() {
    const uInt32 bits = uInt32(I32());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  Point PointField() {
    const int16 v = I16();
    return Point{v, I16()};
  }
  Rect RectField() {
    const int16 top = I16(), left = I16(), bottom = I16();
    return Rect{top, left, bottom, I16()};
  }
  // count bytes as they are stored, or null when they do not fit.
  const uInt8 *Bytes(int32 count) { return Fits(count) ? Take(count) : nullptr; }
  int32 used() const { return at_; }
  int32 left() const { return size_ - at_; }
  bool ranShort() const { return ranShort_; }

 private:
  bool Fits(int32 count) {
    if (count >= 0 && count <= size_ - at_) return true;
    ranShort_ = true;
    at_ = size_;
    return false;
  }
  const uInt8 *Take(int32 count) {
    const uInt8 *at = data_ + at_;
    at_ += count;
    return at;
  }
  const uInt8 *data_;
  int32 size_;
  int32 at_ = 0;
  bool ranShort_ = false;
};
