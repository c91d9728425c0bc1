// Where a text record lies: its rect with its own scroll bars, the rect
// of its laid-out text, and moving or resizing it.
#include "ui/text/layout/text_layout_parts.h"
#include "zr/geometry.h"

void TGetRect(TextRecHandle record, Rect *rect, Rect *dest) {
  if (!textrec::BeginOperation(record)) {
    if (rect) *rect = Rect{0, 0, 0, 0};
    if (dest) *dest = Rect{0, 0, 0, 0};
    return;
  }
  const uInt32 kind = textrec::Kind(record);
  // For the autosize kinds the layout pass sets the view, so it must be current before the rect is
  // read; the other kinds need a layout only for dest.
  if (dest || kind == kTextKindAutosize || kind == kTextKindStackedAutosize) TXEnsureLayout(record);
  if (rect) *rect = textlayout::RectWithScrollBars(record);
  if (dest) LRectToRect(&textrec::DestRect(record), dest);
}

void TXGetDestRect(TextRecHandle record, LRect *dest) {
  if (!textrec::BeginOperation(record)) {
    *dest = LRect{0, 0, 0, 0};
    return;
  }
  TXEnsureLayout(record);
  *dest = textrec::DestRect(record);
}

MgErr TSetRect(TextRecHandle record, const Rect *rect) {
  if (!textrec::BeginOperation(record) || !rect) return kErrArg;
  TXSetViewRect(record, rect);
  return kErrNone;
}

void TOffsetRect(TextRecHandle record, int32 packedPoint) {
  if (!textrec::BeginOperation(record)) return;
  // The low half is the vertical move and the high half the horizontal, both signed: 0x0005FFFF
  // gives h 5 and v -1.
  const int16 v = int16(packedPoint & 0xFFFF), h = int16(uInt32(packedPoint) >> 16);
  DOffsetRect(&textrec::ViewRect(record), h, v);
  // The laid-out rect moves by the same amount as the view, so the line table is kept and nothing
  // is marked changed.
  LOffsetRect(&textrec::DestRect(record), h, v);
  textrec::ClearGoalH(record);
}
