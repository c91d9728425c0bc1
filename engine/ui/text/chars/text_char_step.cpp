// Stepping through the characters of a string or a text record, each run
// by its font's way of reading (ui/text/text_char_kind.h).
#include "ui/text/chars/text_char_kind.h"
#include "ui/text/text_record_fields.h"
#include "zr/debug.h"
#include "zr/text_chars.h"

// Without a length the step may read the byte after a lead byte, as the
// code page's own next-character step does on a terminated string.
int32 TNextCharPos(const uInt8 *text, int32 offset, FontIndex font) {
  return TextStepForward(text, offset, offset + 2, font);
}

int32 TPrevChar(const uInt8 *text, int32 offset, FontIndex font) {
  if (offset < 0) {
    DInternalWarn("negative index into string in TPrevChar");
    return 0;
  }
  if (offset == 0) return 0;
  switch (TextCharKindOf(font)) {
    case TextCharKind::kUnicode: return offset - ((offset & 1) ? 1 : 2);
    case TextCharKind::kSingleByte: return offset - 1;
    case TextCharKind::kCodePage: break;
  }
  // A trail byte can look like a lead byte: only a walk from the start
  // knows where characters begin.
  int32 at = 0;
  for (;;) {
    const int32 next = TextStepForward(text, at, offset, font);
    if (next >= offset) return at;
    at = next;
  }
}

int32 TXCharSize(TextRecHandle /*record*/, const uInt8 *bytes, const uInt8 *end, FontIndex font) {
  switch (TextCharKindOf(font)) {
    case TextCharKind::kUnicode: return 2;
    case TextCharKind::kSingleByte: return 1;
    case TextCharKind::kCodePage: break;
  }
  if (bytes >= end) return 1;
  return TextStepForward(bytes, 0, int32(end - bytes), font);
}

int32 TXStepChar(TextRecHandle record, int32 offset, int32 direction) {
  const int32 length = textrec::TextLength(record);
  if (offset < 0) offset = 0;
  if (offset > length) offset = length;
  const uInt8 *bytes = textrec::TextBytes(record);
  if (direction > 0) {
    if (offset == length) return length;
    const int32 next = TextStepForward(bytes, offset, length, TRunAt(record, offset)->font);
    return next < length ? next : length;
  }
  if (direction < 0) {
    if (offset == 0) return 0;
    return TPrevChar(bytes, offset, TRunAt(record, offset - 1)->font);
  }
  return offset;
}

int32 TXCountChars(const uInt8 *text, int32 from, int32 to, FontIndex font) {
  if (to < from) {
    DInternalWarn("cannot do a backwards substr-length");
    return 0;
  }
  int32 count = 0;
  for (int32 at = from; at < to; at = TextStepForward(text, at, to, font)) ++count;
  return count;
}

int32 TXCharCodeAt(TextRecHandle record, int32 offset, FontIndex font) {
  const int32 length = textrec::TextLength(record);
  if (offset < 0 || offset >= length) return 0;
  const uInt8 *at = textrec::TextBytes(record) + offset;
  switch (TextCharKindOf(font)) {
    case TextCharKind::kUnicode: return length - offset >= 2 ? TextUnitAt(at) : at[0];
    case TextCharKind::kSingleByte: return at[0];
    case TextCharKind::kCodePage: break;
  }
  if (TextStepForward(at, 0, length - offset, font) == 2) return at[0] * 256 + at[1];
  return at[0];
}
