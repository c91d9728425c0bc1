// The one writer of picture records: header, then each field converted to
// big-endian as it is written.
#include "draw/pictures/picture_record_append.h"

#include "zr/memory.h"

namespace {
// Must agree with what PictWriteField writes for each kind, because the record's size word and the
// handle's growth are worked out from here before a byte is stored. A negative count takes no
// bytes; three points take 12.
int32 PictFieldBytes(const PictField &field) {
  switch (field.kind) {
    case PictField::kI16: return 2;
    case PictField::kI32:
    case PictField::kF32:
    case PictField::kPoint: return 4;
    case PictField::kRect: return 8;
    case PictField::kBytes:
    case PictField::kZeros: return field.value > 0 ? field.value : 0;
    case PictField::kPoints: return field.value > 0 ? 4 * field.value : 0;
  }
  return 0;
}

// The picture may live in either zone, and each zone's handles are resized by its own call.
MgErr PictResize(UHandle picture, int32 size) {
  return AZIsHandle(picture) ? AZSetHandleSize(picture, size) : DSSetHandleSize(picture, size);
}

// The length word is in machine order, unlike the big-endian records after it, and does not count
// itself.
int32 PictLength(UHandle picture) {
  int32 length = 0;
  std::memcpy(&length, *picture, kPictLengthWord);
  return length;
}

void PictSetLength(UHandle picture, int32 length) { std::memcpy(*picture, &length, kPictLengthWord); }

// Returns the address just past the field, which is where the next one goes.
uInt8 *PictWriteField(uInt8 *at, const PictField &field) {
  switch (field.kind) {
    case PictField::kI16: platform::StoreBig16(at, uInt16(field.value)); break;
    case PictField::kI32: platform::StoreBig32(at, uInt32(field.value)); break;
    case PictField::kF32: {
      uInt32 bits;
      // The float's bits pass through an integer unchanged, so they can be byte-swapped without a
      // numeric conversion.
      std::memcpy(&bits, &field.real, sizeof bits);
      platform::StoreBig32(at, bits);
      break;
    }
    case PictField::kPoint:
      platform::StoreBig16(at, uInt16(field.value));
      platform::StoreBig16(at + 2, uInt16(field.h));
      break;
    case PictField::kRect: {
      const Rect rect = field.data ? *static_cast<const Rect *>(field.data) : Rect{0, 0, 0, 0};
      for (int16 side : {rect.top, rect.left, rect.bottom, rect.right}) {
        platform::StoreBig16(at, uInt16(side));
        at += 2;
      }
      // The loop has already moved past the four sides; the shared return below would add the 8
      // bytes a second time.
      return at;
    }
    case PictField::kBytes:
      if (field.data && field.value > 0)
        std::memcpy(at, field.data, size_t(field.value));
      else if (field.value > 0)
        std::memset(at, 0, size_t(field.value));
      break;
    case PictField::kPoints:
      for (int32 i = 0; i < field.value; ++i) {
        const Point point = static_cast<const Point *>(field.data)[i];
        platform::StoreBig16(at + 4 * i, uInt16(point.v));
        platform::StoreBig16(at + 4 * i + 2, uInt16(point.h));
      }
      break;
    case PictField::kZeros:
      if (field.value > 0) std::memset(at, 0, size_t(field.value));
      break;
  }
  return at + PictFieldBytes(field);
}
}  // namespace

int32 PictFieldsSize(std::initializer_list<PictField> fields) {
  int32 size = 0;
  for (const PictField &field : fields) size += PictFieldBytes(field);
  return size;
}

MgErr PictAppendRecord(UHandle picture, int32 opcode, std::initializer_list<PictField> fields, int32 *offset) {
  const int32 size = PictFieldsSize(fields);
  const int32 length = PictLength(picture);
  const int32 at = kPictLengthWord + length;
  // Growing comes first, so a failure leaves both the records and the length word as they were.
  if (const MgErr err = PictResize(picture, at + kPictRecordHeader + size)) return err;
  PictSetLength(picture, length + kPictRecordHeader + size);
  // Taken only after the resize, which may have moved the block.
  uInt8 *record = *picture + at;
  platform::StoreBig16(record, uInt16(opcode));
  platform::StoreBig32(record + 2, uInt32(size));
  uInt8 *data = record + kPictRecordHeader;
  for (const PictField &field : fields) data = PictWriteField(data, field);
  if (offset) *offset = at;
  return kErrNone;
}

int32 PictNextRecordOffset(UHandle picture) { return kPictLengthWord + PictLength(picture); }

void PictTruncate(UHandle picture, int32 offset) {
  // The length word changes only if the handle did, keeping the two in step.
  if (PictResize(picture, offset) == kErrNone) PictSetLength(picture, offset - kPictLengthWord);
}
