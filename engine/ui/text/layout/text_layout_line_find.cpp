// Finding the laid-out line of an offset, and where a line starts on the
// left after justification: what positions, highlights and scrolling
// read.
#include <algorithm>

#include "ui/text/layout/text_layout_parts.h"
#include "zr/text_chars.h"

namespace textlayout {

int32 LineLeft(TextRecHandle record, const LineEntry &line) {
  const LRect dest = textrec::DestRect(record);
  const uInt32 mode = textrec::Mode(record);
  if (mode & kTextModeJustifyCentre) return dest.left + (dest.right - dest.left - line.widthWithoutBlanks) / 2;
  if (mode & kTextModeJustifyRight) return dest.left + (dest.right - dest.left - line.width);
  return dest.left;
}

bool AtSoftBreak(TextRecHandle record, int32 line) {
  if (line <= 0) return false;
  if (textrec::Mode(record) & kTextModeHex) return true;
  const int32 start = textrec::Lines(textrec::LineTable(record))[line].start;
  if (start <= 0) return false;
  const int32 before = TXStepChar(record, start, -1);
  return !TXLineEndAt(record, textrec::TextBytes(record) + before);
}

int32 LineOfOffset(TextRecHandle record, int32 offset, bool atLineStart, int32 *top) {
  const UHandle table = textrec::LineTable(record);
  const int32 count = textrec::LineHeader(table)->count;
  const LineEntry *lines = textrec::Lines(table);
  // The last line that starts at or before the offset (the first line
  // when none does).
  int32 i = std::max(FirstLineAfter(lines, count, offset) - 1, 0);
  int32 y = textrec::DestRect(record).top + HeightOfLines(lines, i);
  // Lines past the text's end (an empty final line) stay with the offset.
  if (i > 0 && offset != 0 && offset == lines[i].start && !atLineStart && AtSoftBreak(record, i)) {
    --i;
    y -= lines[i].height;
  }
  if (top) *top = y;
  return i;
}

}  // namespace textlayout
