// Scrolling what the user works on into view: an offset after an edit or
// a click (with one character on each side), the next line while a drag
// is held outside the text, and a line asked for by index. Also the first
// visible line, and the sizes and rect of the record's own scroll bars.
#include <algorithm>

#include "ui/text/layout/text_layout_parts.h"
#include "ui/text/scroll/text_scroll_parts.h"
#include "zr/debug.h"
#include "zr/text_chars.h"
#include "zr/text_edit.h"

namespace {

// Moves by the amounts, drawing with the bars or moving only the dest.
void Move(TextRecHandle record, int32 dv, int32 dh, bool draw) {
  // With draw set, TXScrollBy does the move. Without it, only the dest rect shifts and nothing is
  // drawn here, so showing the new position is left to the caller. LOffsetRect takes the
  // horizontal amount first.
  if (draw)
    TXScrollBy(record, dv, dh, 1);
  else
    LOffsetRect(&textrec::DestRect(record), dh, dv);
}

// The top of line index (index == count: the dest's bottom).
int32 LineTop(TextRecHandle record, int32 index) {
  return textrec::DestRect(record).top + textlayout::HeightOfLines(textrec::Lines(textrec::LineTable(record)), index);
}

}  // namespace

// Returns 1 only if the text was moved. 0 covers an offset already in view as well as a collapsed
// record or one without a line table.
Bool32 TXScrollToOffset(TextRecHandle record, int32 offset, Bool32 draw) {
  TXEnsureLayout(record);
  if (textrec::Flags(record) & kTextRecCollapsed) return 0;
  const UHandle table = textrec::LineTable(record);
  if (!table) {
    DPrintf("No sysTE");
    return 0;
  }
  const Rect view = textlayout::UnrotatedView(record);
  const LRect dest = textrec::DestRect(record);
  const bool horizontal =
      textrec::Kind(record) == kTextKindHardBreaks && dest.right - dest.left > view.right - view.left;
  const int32 length = textrec::TextLength(record);
  offset = std::clamp(offset, int32(0), length);

  int32 top = 0;
  // On a soft line break the offset belongs to two lines. The caret's flag picks the one the user
  // sees, so the scroll goes to that line.
  const bool atLineStart = textrec::Flags(record) & kTextRecCaretAtLineStart;
  const int32 index = textlayout::LineOfOffset(record, offset, atLineStart, &top);
  const LineEntry line = textrec::Lines(table)[index];
  const int32 bottom = top + line.height;

  int32 dv = 0, dh = 0;
  // The bottom is fitted first and the top last, so the top wins when the line is taller than the
  // view. With a view of 0 to 100 and a line from 50 to 170, dv becomes -70, which would put the
  // top at -20, so it is reset to -50.
  if (bottom > view.bottom) dv = view.bottom - bottom;
  if (top + dv < view.top) dv = view.top - top;
  if (horizontal) {
    const int32 lineLeft = textlayout::LineLeft(record, line);
    // Stepping back stops at the line's start, because the widths below are measured from there.
    const int32 before = std::max(line.start, TXStepChar(record, offset, -1));
    const int32 after = std::min(length, TXStepChar(record, offset, 1));
    const int32 left = lineLeft + textlayout::MeasureSpan(record, line.start, before - line.start, nullptr);
    const int32 right = lineLeft + textlayout::MeasureSpan(record, line.start, after - line.start, nullptr);
    if (right > view.right) dh = view.right - right;
    // The left edge likewise overrides the right one. The second amount in the min stops dest.left
    // from passing view.left + 1: with view.left 0, dest.left -200 and left -50, dh is min(51,
    // 201) = 51.
    if (left + dh < view.left + 1) {
      // The whole line start shown when it fits, else the dest's left at
      // the view's left edge.
      dh += std::min(view.left + 1 - (left + dh), view.left + 1 - (dest.left + dh));
    }
  }
  if (dv == 0 && dh == 0) return 0;
  Move(record, dv, dh, draw);
  return 1;
}

// The result tells whether the point lies outside the text and its bars, not whether anything
// moved: 1 also comes back when there is no line table or nothing is left to scroll.
Bool32 TXAutoScroll(TextRecHandle record, int32 point) {
  Rect rect = textlayout::RectWithScrollBars(record);
  Point pt = PointOfPacked(point);
  // Point and rect are both turned back about the view's centre, so the tests below can compare
  // them with the unrotated view and dest.
  if (textrec::Rotated(record)) {
    Point centre;
    RectCentroid(&textrec::ViewRect(record), &centre);
    RotatePtAboutPt(&pt, centre, !(textrec::Mode(record) & kTextModeRotatedCW));
    RotateRectAboutPt(&rect, centre, !(textrec::Mode(record) & kTextModeRotatedCW));
  }
  if (pt.v >= rect.top && pt.v < rect.bottom && pt.h >= rect.left && pt.h < rect.right) return 0;
  if (!textrec::LineTable(record)) return 1;
  const Rect view = textlayout::UnrotatedView(record);
  const LRect dest = textrec::DestRect(record);
  const textscroll::LineAmounts amounts = textscroll::Amounts(record);
  int32 dv = 0, dh = 0;
  // Each step is one line at most, cut to what is still hidden on that side: with lineUp 12 and 5
  // hidden above, dv is 5. The outer max keeps a dest edge already inside the view from reversing
  // the direction.
  if (dest.bottom - dest.top > view.bottom - view.top) {
    if (pt.v < rect.top)
      dv = std::max(0, std::min(amounts.lineUp, view.top - dest.top));
    else if (pt.v >= rect.bottom)
      dv = -std::max(0, std::min(amounts.lineDown, dest.bottom - view.bottom));
  }
  if (dest.right - dest.left > view.right - view.left) {
    const int32 step = textscroll::ColumnStep(record);
    if (pt.h < rect.left + 1)
      dh = std::max(0, std::min(step, view.left - dest.left + 1));
    else if (pt.h >= rect.right)
      dh = -std::max(0, std::min(step, dest.right - view.right));
  }
  TXScrollBy(record, dv, dh, 1);
  return 1;
}

// Returns the signed distance moved, positive when the text goes down, and 0 when it stays or
// cannot be moved.
int32 TScrollLineIntoView(TextRecHandle record, int32 line, int32 where, Bool32 draw) {
  if (!textrec::BeginOperation(record)) return 0;
  TXEnsureLayout(record);
  if (textrec::Flags(record) & kTextRecCollapsed) return 0;
  const UHandle table = textrec::LineTable(record);
  if (!table) {
    DPrintf("line table has not been computed!");
    return 0;
  }
  const int32 count = textrec::LineHeader(table)->count;
  // A line equal to count is allowed and means the end of the text, treated below as a line of no
  // height.
  line = std::clamp(line, int32(0), count);
  const Rect view = textlayout::UnrotatedView(record);
  const LRect dest = textrec::DestRect(record);
  if (dest.bottom - dest.top <= view.bottom - view.top) return 0;
  const int32 top = LineTop(record, line);
  const int32 bottom = line < count ? top + textrec::Lines(table)[line].height : top;
  if (where == kTextLineIntoView) {
    if (top >= view.top && bottom <= view.bottom) return 0;
    where = bottom < view.bottom ? kTextLineAtTop : kTextLineAtBottom;
  }
  int32 move = 0;
  // The second amount in each case keeps the text from leaving a gap at the view's far edge. With
  // a view of 0 to 100, a dest of 0 to 300 and a line top at 250, the move is max(-250, -200) =
  // -200.
  if (where == kTextLineAtTop)
    move = std::max(view.top - top, view.bottom - dest.bottom);
  else if (where == kTextLineAtBottom)
    move = std::min(view.bottom - bottom, view.top - dest.top);
  if (move) Move(record, move, 0, draw);
  return move;
}

// On the early returns of 0, *line is left unwritten. Layout is not brought up to date here, so
// the answer rests on the existing line table.
int32 TGetFirstVisibleLine(TextRecHandle record, int32 *line) {
  if (!textrec::BeginOperation(record)) return 0;
  if (textrec::Flags(record) & kTextRecCollapsed) return 0;
  const UHandle table = textrec::LineTable(record);
  if (!table) {
    DPrintf("line table hasn't been computed");
    return 0;
  }
  const int32 viewTop = textlayout::UnrotatedView(record).top;
  const int32 count = textrec::LineHeader(table)->count;
  const LineEntry *lines = textrec::Lines(table);
  int32 i = 0, bottom = textrec::DestRect(record).top + (count > 0 ? lines[0].height : 0);
  while (i + 1 < count && bottom <= viewTop) bottom += lines[++i].height;
  if (line) *line = i;
  return viewTop - bottom;
}

Bool32 TGetScrollBarSizes(TextRecHandle record, int32 *packed) {
  if (!textrec::BeginOperation(record)) return 0;
  const uInt32 mode = textrec::Mode(record);
  int32 vBarWidth = 0, hBarHeight = 0;
  textlayout::ScrollBarSizes(mode, &vBarWidth, &hBarHeight);
  if (textrec::Flags(record) & kTextRecScaledCopy) {
    // A scaled copy keeps its bars' mapped sizes in its selection words.
    vBarWidth = textrec::SelStart(record);
    hBarHeight = textrec::SelEnd(record);
  }
  // The axes cross: the horizontal bar takes up height, so it fills v, and the vertical bar fills
  // h. A bar the mode lacks counts as 0.
  const int32 v = mode & kTextModeHScrollBar ? hBarHeight : 0;
  const int32 h = mode & kTextModeVScrollBar ? vBarWidth : 0;
  if (packed) *packed = PackedPoint(Point{int16(v), int16(h)});
  return (mode & (kTextModeVScrollBar | kTextModeHScrollBar)) != 0;
}

void TXFullRect(TextRecHandle record, Rect *rect) { *rect = textlayout::RectWithScrollBars(record); }
