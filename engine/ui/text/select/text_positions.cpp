// Offsets turned into points and points into offsets in a laid-out text
// record. A point's v is a baseline (the line's top plus its ascent); its
// h is where the offset stands after the line's justification. An offset
// on a soft line break is one place with two looks: the end of the line
// before or the start of the next; the position flags (0x200 for the
// anchor, 0x400 for the moving end) say which one the user sees.
#include <algorithm>

#include "ui/text/layout/text_layout_parts.h"
#include "zr/debug.h"
#include "zr/text_chars.h"
#include "zr/text_edit.h"

namespace {

// A point of the port in the text's own orientation (turned back about the
// view's centre for a rotated record), and the reverse.
Point Unturned(TextRecHandle record, Point pt) {
  if (!textrec::Rotated(record)) return pt;
  Point centre;
  RectCentroid(&textrec::ViewRect(record), &centre);
  RotatePtAboutPt(&pt, centre, !(textrec::Mode(record) & kTextModeRotatedCW));
  return pt;
}

// Bytes of the line that a hit can land in: without its final CR, LF or
// CR LF / LF CR pair (hex display has no line ends).
int32 UsableLineEnd(TextRecHandle record, int32 start, int32 end) {
  if ((textrec::Mode(record) & kTextModeHex) || end <= start) return end;
  const uInt8 *bytes = textrec::TextBytes(record);
  int32 last = TXStepChar(record, end, -1);
  if (last < start || !TXLineEndAt(record, bytes + last)) return end;
  end = last;
  if (end > start) {
    const int32 prior = TXStepChar(record, end, -1);
    // CR LF and LF CR are one break; CR CR or LF LF are two.
    if (TXLineEndAt(record, bytes + prior) && bytes[prior] != bytes[end]) end = prior;
  }
  return end;
}

}  // namespace

int32 TXOffsetToPoint(TextRecHandle record, int32 offset, Bool32 atLineStart, LineEntry *line) {
  const UHandle table = textrec::LineTable(record);
  if (!table) {
    DPrintf("No line table");
    return 0;
  }
  offset = std::clamp(offset, int32(0), textrec::TextLength(record));
  int32 top = 0;
  const int32 i = textlayout::LineOfOffset(record, offset, atLineStart, &top);
  const LineEntry entry = textrec::Lines(table)[i];
  if (line) *line = entry;
  const int32 h = textlayout::LineLeft(record, entry) +
                  textlayout::MeasureSpan(record, entry.start, std::max(0, offset - entry.start), nullptr);
  return PackedPoint(Point{int16(top + entry.ascent), int16(h)});
}

void TXCharPoint(TextRecHandle record, int32 offset, Bool32 trailing, int32 *point) {
  *point = 0;
  const UHandle table = textrec::LineTable(record);
  if (!table) {
    DPrintf("Line table hasn't been computed");
    return;
  }
  const int32 length = textrec::TextLength(record);
  offset = std::clamp(offset, int32(0), std::max(int32(0), length - 1));
  int32 top = 0;
  const int32 i = textlayout::LineOfOffset(record, offset, true, &top);
  LineEntry entry = textrec::Lines(table)[i];
  int32 h = 0;
  if (trailing && offset < length) {
    if (TXLineEndAt(record, textrec::TextBytes(record) + offset) && i + 1 < textrec::LineHeader(table)->count) {
      // After a line end: the start of the next line.
      top += entry.height;
      entry = textrec::Lines(table)[i + 1];
    } else {
      h = textlayout::MeasureSpan(record, entry.start, TXStepChar(record, offset, 1) - entry.start, nullptr);
    }
  } else {
    h = textlayout::MeasureSpan(record, entry.start, offset - entry.start, nullptr);
  }
  h = std::min(h, int32(entry.width));
  *point = PackedPoint(Point{int16(top + entry.ascent), int16(textlayout::LineLeft(record, entry) + h)});
}

void TXSetPositionFlags(TextRecHandle record, int32 options, Bool32 atLineStart) {
  if (!(options & kTXHitUpdateFlags)) return;
  const uInt32 bits = uInt32(options) & (kTextRecAnchorAtLineStart | kTextRecCaretAtLineStart);
  if (atLineStart)
    textrec::Flags(record) |= bits;
  else
    textrec::Flags(record) &= ~bits;
}

int32 TXPointToOffset(TextRecHandle record, int32 point, int32 options, Bool32 *inside) {
  if (inside) *inside = 0;
  if (textrec::Flags(record) & kTextRecCollapsed) return 0;
  const UHandle table = textrec::LineTable(record);
  if (!table) {
    if (!inside) DPrintf("No sysTE");
    return 0;
  }
  const Point pt = Unturned(record, PointOfPacked(point));
  const LRect dest = textrec::DestRect(record);
  const Rect view = textlayout::UnrotatedView(record);
  const int32 length = textrec::TextLength(record);
  if (pt.v < dest.top) {
    TXSetPositionFlags(record, options, 1);
    return 0;
  }
  if (pt.v >= dest.bottom) {
    TXSetPositionFlags(record, options, 0);
    return length;
  }
  int32 h = std::clamp(int32(pt.h), dest.left, dest.right);
  if (options & kTXHitPinToView) {
    if (pt.v < view.top) h = dest.left;
    if (pt.v >= view.bottom) h = dest.right;
  }

  const int32 count = textrec::LineHeader(table)->count;
  const LineEntry *lines = textrec::Lines(table);
  int32 i = 0, v = pt.v - dest.top;
  while (i + 1 < count && v >= lines[i].height) v -= lines[i++].height;
  const LineEntry line = lines[i];
  const int32 lineEnd = i + 1 < count ? lines[i + 1].start : length;
  const int32 usable = UsableLineEnd(record, line.start, lineEnd);

  h -= textlayout::LineLeft(record, line);
  if (inside) *inside = h >= 0 && h <= line.width;

  // Prefixes one character longer at a time until the width reaches h; the
  // nearer edge of the character h falls in wins (a tie goes after it).
  int32 before = line.start, widthBefore = 0;
  while (before < usable) {
    const int32 after = TXStepChar(record, before, 1);
    const int32 widthAfter = textlayout::MeasureSpan(record, line.start, after - line.start, nullptr);
    if (widthAfter >= h) {
      const bool pastMiddle = h - widthBefore >= widthAfter - h;
      TXSetPositionFlags(record, options, !pastMiddle);
      return pastMiddle ? after : before;
    }
    before = after;
    widthBefore = widthAfter;
  }
  // At or beyond the line's right end: its end, shown on this line.
  TXSetPositionFlags(record, options, h <= 0);
  return usable;
}
