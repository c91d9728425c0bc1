// Decoding of each kind of picture record: fields in the order they are
// stored, every count checked against the data size before use.
#include "draw/pictures/picture_record_read.h"

#include <algorithm>
#include <cstdint>

#include "zr/debug.h"

namespace {
// Two colours, the 8-byte pattern, two 16-bit fields and two 32-bit ones: 4 + 4 + 8 + 2 + 2 + 4 +
// 4 = 28. The rest of the tool is not read.
constexpr int32 kPenToolFields = 28;  // of the 32 bytes of a pen tool
constexpr int32 kPatternBytes = 8;
constexpr int32 kPolyPatternBytes = 5;
constexpr int32 kStashFixedBytes = 9;  // length, version, size, style, weight, name length

bool PictOpcodeIs(const PictRecordReader &record, std::initializer_list<int32> opcodes) {
  return std::find(opcodes.begin(), opcodes.end(), record.opcode()) != opcodes.end();
}

// count points after the cursor, or false when they pass the record.
bool PictTakePoints(PictFieldCursor &fields, int32 count, PictPointList *out) {
  // Dividing what is left, rather than multiplying count, cannot overflow. With 10 bytes left at
  // most 2 points pass.
  if (count < 0 || count > fields.left() / 4) return false;
  *out = PictPointList{fields.Bytes(4 * count), count};
  return true;
}
}  // namespace

// Like the readers below, this refuses other opcodes, then reads its fields straight through and
// asks ranShort once at the end. The output is already overwritten by then, so its values count
// only when the result is true.
bool PictReadSelectNormPen(const PictRecordReader &record, PictPenChoice *out) {
  if (record.opcode() != kOpSelectNormPen) return false;
  PictFieldCursor fields(record);
  *out = PictPenChoice{};
  out->colour = DColor(fields.I32());
  out->bwFore = DColor(fields.I32());
  return !fields.ranShort();
}

bool PictReadSelectPen(const PictRecordReader &record, PictPenChoice *out) {
  if (record.opcode() != kOpSelectPen) return false;
  PictFieldCursor fields(record);
  *out = PictPenChoice{};
  out->pen = fields.I32();
  out->bwFore = DColor(fields.I32());
  out->bwBack = DColor(fields.I32());
  return !fields.ranShort();
}

// The mask says which fields were stored. An absent field takes no bytes, so the tests must stay
// in stored order: a mask of just size and mode means 4 + 4 + 2 + 2 = 12 bytes in all.
bool PictReadPenState(const PictRecordReader &record, PictPenStateChange *out) {
  if (!PictOpcodeIs(record, {kOpSetPenState, kOpSetPictPenState})) return false;
  PictFieldCursor fields(record);
  *out = PictPenStateChange{};
  out->pen = fields.I32();
  // Kept in the result so that the caller can tell a stored zero from a field that was not there.
  const int32 mask = out->mask = fields.I32();
  PenState &state = out->state;
  if (mask & kPenFore) state.foreColor = DColor(fields.I32());
  if (mask & kPenBack) state.backColor = DColor(fields.I32());
  if (mask & kPenPattern) {
    const uInt8 *pattern = fields.Bytes(kPatternBytes);
    // Bytes can give null here, so the copy is skipped and the final ranShort test decides the
    // result.
    if (pattern) std::memcpy(state.pattern, pattern, kPatternBytes);
  }
  if (mask & kPenSize) state.size = fields.I16();
  if (mask & kPenMode) state.mode = fields.I16();
  if (mask & kPenStyle) state.style = fields.I32();
  if (mask & kPenFillRule) state.fillRule = fields.I16();
  if (mask & kPenGeometric) state.geometric = fields.I32();
  return !fields.ranShort();
}

bool PictReadPenTool(const PictRecordReader &record, PenState *out) {
  if (record.opcode() != kOpNewPen || record.size() < kPenToolFields) return false;
  PictFieldCursor fields(record);
  *out = PenState{};
  out->foreColor = DColor(fields.I32());
  out->backColor = DColor(fields.I32());
  if (const uInt8 *pattern = fields.Bytes(kPatternBytes)) std::memcpy(out->pattern, pattern, kPatternBytes);
  out->size = fields.I16();
  out->mode = fields.I16();
  out->style = fields.I32();
  // Four bytes here, whereas the pen state record stores its fill rule in two.
  out->fillRule = fields.I32();
  return !fields.ranShort();
}

bool PictReadFontTool(const PictRecordReader &record, StashedFont *out) {
  if (record.opcode() != kOpNewFont || record.size() < kStashFixedBytes) return false;
  const uInt8 *data = record.data();
  // The first byte is the length of the whole flat font, not of the name alone.
  const int32 length = data[0];
  // The flat form's length covers its name: the name's own length byte
  // must agree, and the whole must lie in the record.
  if (length < kStashFixedBytes || length > record.size() || length > int32(sizeof(StashedFont))) return false;
  // A 6-letter name has 6 in byte 8 and 15 in byte 0, as 6 + 9 = 15; any other pairing is refused.
  if (data[kStashFixedBytes - 1] + kStashFixedBytes != length) return false;
  *out = StashedFont{};
  // Copied as it stands, with no byte swapping; whatever lies past length keeps its cleared value.
  std::memcpy(out, data, size_t(length));
  return true;
}

bool PictReadPoint(const PictRecordReader &record, Point *out) {
  if (!PictOpcodeIs(record, {kOpSetPixel, kOpMove, kOpMoveTo, kOpLine, kOpLineTo, kOpSetOrigin})) return false;
  PictFieldCursor fields(record);
  *out = fields.PointField();
  return !fields.ranShort();
}

bool PictReadMHLineTo(const PictRecordReader &record, Point *to, int32 *verticalFirst) {
  if (record.opcode() != kOpMHLineTo) return false;
  PictFieldCursor fields(record);
  *to = fields.PointField();
  *verticalFirst = fields.I32();
  return !fields.ranShort();
}

bool PictReadRect(const PictRecordReader &record, Rect *out) {
  if (!PictOpcodeIs(record, {kOpFrameRect, kOpPaintRect, kOpFrameOval, kOpPaintOval, kOpLimitClip, kOpSetClip}))
    return false;
  PictFieldCursor fields(record);
  *out = fields.RectField();
  return !fields.ranShort();
}

bool PictReadRectPair(const PictRecordReader &record, Rect *rect, int32 *first, int32 *second) {
  if (!PictOpcodeIs(record, {kOpFrameArc, kOpPaintArc, kOpFrameRoundRect, kOpPaintRoundRect})) return false;
  PictFieldCursor fields(record);
  *rect = fields.RectField();
  *first = fields.I16();
  *second = fields.I16();
  return !fields.ranShort();
}

bool PictReadGrayOut(const PictRecordReader &record, Rect *rect, DColor *colour) {
  if (record.opcode() != kOpGrayOutRect) return false;
  PictFieldCursor fields(record);
  *rect = fields.RectField();
  *colour = DColor(fields.I32());
  return !fields.ranShort();
}

// The word is handed back as stored; turning it into an object is left to the caller.
bool PictReadHandleWord(const PictRecordReader &record, uInt32 *out) {
  if (!PictOpcodeIs(record, {kOpTDraw, kOpFrameRgn, kOpPaintRgn})) return false;
  PictFieldCursor fields(record);
  *out = uInt32(fields.I32());
  return !fields.ranShort();
}

// The stored n is one less than the number of points. With 12 bytes left, n may be at most 2,
// giving 3 points. Only kOpPaintPoly stores a flag; for kOpPolyLine it comes back as 0.
bool PictReadPoly(const PictRecordReader &record, int32 *n, int32 *flag, PictPointList *points) {
  if (!PictOpcodeIs(record, {kOpPolyLine, kOpPaintPoly})) return false;
  PictFieldCursor fields(record);
  *n = fields.I32();
  *flag = record.opcode() == kOpPaintPoly ? fields.I32() : 0;
  // n + 1 points: n is checked before the 1 is added, so it cannot overflow.
  if (fields.ranShort() || *n < 0 || *n >= fields.left() / 4) return false;
  return PictTakePoints(fields, *n + 1, points);
}

bool PictReadPolyPattern(const PictRecordReader &record, const uInt8 **pattern, PictPointList *points, Rect *rect) {
  if (record.opcode() != kOpPolyPattern) return false;
  PictFieldCursor fields(record);
  *pattern = fields.Bytes(kPolyPatternBytes);
  // Here n is the point count itself, not one less as in PictReadPoly.
  const int32 n = fields.I32();
  // The points have to be taken before the rect, since their count decides where it starts.
  if (fields.ranShort() || !PictTakePoints(fields, n, points)) return false;
  *rect = fields.RectField();
  return !fields.ranShort();
}

bool PictReadTextBox(const PictRecordReader &record, PictTextBox *out) {
  if (record.opcode() != kOpTBox) return false;
  PictFieldCursor fields(record);
  *out = PictTextBox{};
  out->length = fields.I32();
  out->rect = fields.RectField();
  out->mode = fields.I32();
  // Checked before the text is taken, because every later field's position depends on this length.
  if (fields.ranShort() || out->length < 0 || out->length > fields.left()) return false;
  out->text = fields.Bytes(out->length);
  // Text of odd length is followed by a pad byte that length leaves out: 5 characters occupy 6
  // bytes.
  if (out->length & 1) (void)fields.Bytes(1);
  out->font = fields.I32();
  out->textColour = DColor(fields.I32());
  out->background = DColor(fields.I32());
  out->bwText = DColor(fields.I32());
  out->bwBackground = DColor(fields.I32());
  return !fields.ranShort();
}

bool PictReadImageDraw(const PictRecordReader &record, PictImageDraw *out) {
  if (!PictOpcodeIs(record, {kOpIDraw, kOpIDrawMasked, kOpDrawRegistered})) return false;
  PictFieldCursor fields(record);
  *out = PictImageDraw{};
  out->image = fields.I32();
  out->source = fields.RectField();
  out->destination = fields.RectField();
  out->fore = DColor(fields.I32());
  out->back = DColor(fields.I32());
  out->bwFore = DColor(fields.I32());
  out->bwBack = DColor(fields.I32());
  // Only the masked form stores this last field; for the other two opcodes mask keeps its default.
  if (record.opcode() == kOpIDrawMasked) out->mask = fields.I32();
  return !fields.ranShort();
}

bool PictReadResolution(const PictRecordReader &record, int32 *first, int32 *second) {
  if (record.opcode() != kOpSetResolution) return false;
  PictFieldCursor fields(record);
  *first = fields.I32();
  *second = fields.I32();
  return !fields.ranShort();
}

bool PictReadFade(const PictRecordReader &record, Rect *rect, DColor *colour, float *keep) {
  if (record.opcode() != kOpFadeRect) return false;
  PictFieldCursor fields(record);
  *rect = fields.RectField();
  *colour = DColor(fields.I32());
  *keep = fields.F32();
  return !fields.ranShort();
}

bool PictReadBlended(const PictRecordReader &record, Rect *rect, int32 *image, float *transparency) {
  if (record.opcode() != kOpDrawBlended) return false;
  PictFieldCursor fields(record);
  *rect = fields.RectField();
  *image = fields.I32();
  *transparency = fields.F32();
  return !fields.ranShort();
}

bool PictReadScene(const PictRecordReader &record, Rect *rect, const uInt8 **scene, int32 *length) {
  if (record.opcode() != kOpRenderScene) return false;
  PictFieldCursor fields(record);
  *rect = fields.RectField();
  *length = fields.I32();
  // A length of zero or less passes and gives a null scene with a true result, so callers should
  // look at the pointer before using it.
  if (fields.ranShort() || *length > fields.left()) return false;
  *scene = *length > 0 ? fields.Bytes(*length) : nullptr;
  return true;
}

// Up to 8 bits a pixel, rows are rounded up to 16 bits: 3 pixels at depth 8 give (24 + 15) / 8 = 4
// bytes. Deeper rows are not padded, so 3 pixels at depth 24 take 9.
int32 PictRowBytes(int32 width, int32 depth) {
  if (depth > 8) return width * (depth == 32 ? 4 : 3);
  return ((width * depth + 15) / 8) & ~1;
}

// Fixed fields come first, then the colour table if there is one, the pixels, and for the masked
// opcode the mask. The pointers in the result lead into the record's own data, so they are good
// only as long as that data stays in place.
bool PictReadBitmap(const PictRecordReader &record, PictBitmap *out) {
  if (!PictOpcodeIs(record, {kOpCopyBits, kOpCopyMaskedBits, kOpCopyAlphaBits})) return false;
  PictFieldCursor fields(record);
  *out = PictBitmap{};
  // The sign tells the form of the pixels: -500 means 500 bytes of PNG, 500 means 500 bytes of
  // plain rows.
  const int32 pixelSize = fields.I32();
  out->bounds = fields.RectField();
  out->depth = fields.I16();
  out->fore = DColor(fields.I32());
  out->back = DColor(fields.I32());
  const int32 countField = fields.I16();
  // The flags word is stored only when the count field is not zero, so reading it regardless would
  // shift everything after it.
  if (countField != 0) out->tableFlags = uInt16(fields.I16());
  out->countField = countField;
  // Where the variable part begins: the colour table if one is stored, otherwise the pixels.
  out->dataOffset = fields.used();
  // INT32_MIN has to be refused before the sign is dropped below, as its negative does not fit in
  // 32 bits.
  if (fields.ranShort() || pixelSize == INT32_MIN || countField < 0) return false;
  if (!((out->depth >= 1 && out->depth <= 8) || out->depth == 24 || out->depth == 32)) return false;
  out->png = pixelSize < 0;
  out->pixelBytes = out->png ? -pixelSize : pixelSize;
  if (countField != 0 && !out->png) {
    // The field holds the count less one: 255 stands for 256 colours, or 2048 bytes of table. Zero
    // means no table, and PNG data brings its own colours.
    out->colourCount = countField + 1;
    if (out->colourCount > fields.left() / 8) return false;
    out->colourTable = fields.Bytes(8 * out->colourCount);
  }
  if (out->pixelBytes > fields.left()) return false;
  out->pixels = fields.Bytes(out->pixelBytes);
  const int32 width = out->bounds.right - out->bounds.left, height = out->bounds.bottom - out->bounds.top;
  // Plain rows must fill the bounds: 17 x 10 pixels at depth 1 need 4 x 10 = 40 bytes. The product
  // is taken in 64 bits so that large bounds cannot wrap round. PNG data is compressed, so its
  // length says nothing about the bounds.
  if (!out->png && (width < 0 || height < 0 || int64_t(PictRowBytes(width, out->depth)) * height > out->pixelBytes))
    return false;
  if (record.opcode() != kOpCopyMaskedBits) return true;
  // The mask has no size field of its own; it is whatever remains after the pixels.
  out->mask = out->pixels + out->pixelBytes;
  out->maskBytes = fields.left();
  // Mask rows hold one bit a pixel, rounded up to 16 bits, so a width of 17 takes 4 bytes a row.
  return out->png || int64_t(((width + 15) / 16) * 2) * height <= out->maskBytes;
}

void PictReportOverrun(const PictRecordReader &records, int64 remaining) {
  // What would remain after this record, negative by the size of the overrun: 100 bytes remaining
  // and a data size of 200 give 100 - 6 - 200 = -106. The clamp keeps the value within a 32-bit
  // long for printing.
  const int64 left = std::clamp<int64>(remaining - kPictRecordHeader - records.size(), INT32_MIN, INT32_MAX);
  DPrintf(
      "IDrawPicture: opcode's datasize larger than the picture's data...  opcode=%d dataSize=%ld(+6)  "
      "pictSize=%ld",
      int(records.opcode()), long(records.size()), long(left));
}
