// Scrolling a text record: its dest rect moves against its view rect and
// nothing is laid out again. The amounts of the line and page moves come
// from the line table, so that a text of mixed fonts moves by whole lines
// of its own heights: a line cut by the view's top edge is first shown
// whole, and Page Down keeps the last fully visible line at the top.
//
// Quantities, in the text's own orientation: hidden above = V.top -
// D.top; hidden left = V.left - D.left; the vertical range D height - V
// height and the horizontal range D width + 1 - V width (negative: that
// direction does not scroll).
#include <algorithm>

#include "ui/text/layout/text_layout_parts.h"
#include "ui/text/scroll/text_scroll_parts.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/text_edit.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace textscroll {

namespace {

// The line that holds the v (in the text's coordinates) with its top;
// past the last line, the last line.
struct LineAt {
  int32 index;
  int32 top;
  int32 height;
};
LineAt FindLineAt(TextRecHandle record, int32 v) {
  const UHandle table = textrec::LineTable(record);
  const int32 count = textrec::LineHeader(table)->count;
  const LineEntry *lines = textrec::Lines(table);
  int32 i = 0, top = textrec::DestRect(record).top;
  while (i + 1 < count && top + lines[i].height <= v) top += lines[i++].height;
  return LineAt{i, top, count > 0 ? lines[i].height : 0};
}

int32 HeightOf(TextRecHandle record, int32 index) {
  const UHandle table = textrec::LineTable(record);
  const int32 count = textrec::LineHeader(table)->count;
  if (count <= 0) return 0;
  return textrec::Lines(table)[std::clamp(index, int32(0), count - 1)].height;
}

}  // namespace

LineAmounts Amounts(TextRecHandle record) {
  LineAmounts amounts{};
  if (!textrec::LineTable(record)) return amounts;
  const Rect view = textlayout::UnrotatedView(record);
  const LineAt top = FindLineAt(record, view.top);
  if (top.top < view.top && view.top < top.top + top.height) {
    amounts.lineUp = view.top - top.top;
    amounts.lineDown = top.top + top.height - view.top + HeightOf(record, top.index + 1);
  } else {
    amounts.lineUp = top.index > 0 ? HeightOf(record, top.index - 1) : 0;
    amounts.lineDown = top.height;
  }
  const LineAt bottom = FindLineAt(record, view.bottom);
  const int32 cut = bottom.top < view.bottom && view.bottom < bottom.top + bottom.height ? view.bottom - bottom.top : 0;
  amounts.pageDown = cut + HeightOf(record, bottom.index - 1);
  return amounts;
}

int32 ColumnStep(TextRecHandle record) {
  TextSize size{};
  TTextSize(reinterpret_cast<const uInt8 *>("M"), 1, textrec::HeaderRun(record).font, &size);
  return size.width;
}

}  // namespace textscroll

void TScroll(TextRecHandle record, int32 code) {
  gTextStatus = 0;
  if (!record) {
    DWarn("passed null Text parameter");
    return;
  }
  TXScroll(record, code, 1);
}

void TXScroll(TextRecHandle record, int32 code, Bool32 draw) {
  if (textrec::Flags(record) & kTextRecCollapsed) return;
  TXEnsureLayout(record);
  if (!textrec::LineTable(record)) return;
  const Rect view = textlayout::UnrotatedView(record);
  const LRect dest = textrec::DestRect(record);
  const int32 viewHeight = view.bottom - view.top, viewWidth = view.right - view.left;
  const int32 hiddenAbove = view.top - dest.top, hiddenLeft = view.left - dest.left;
  const int32 vRange = dest.bottom - dest.top - viewHeight;
  const int32 hRange = dest.right - dest.left + 1 - viewWidth;
  const int32 belowBottom = dest.bottom - view.bottom, beyondRight = dest.right - view.right;
  const textscroll::LineAmounts amounts = textscroll::Amounts(record);

  uInt32 c = uInt32(code);
  int32 dv = 0, dh = 0;
  if (c >= 10 && !(c & kTextScrollDirect)) {
    DPrintf("invalid direct move code");
    c = (c & 0x3FFFFFFF) | kTextScrollDirect | (c & 0x40000000);
  }
  switch (c) {
    case 0:
    case 1: return;
    case kTextScrollLineUp: dv = std::min(amounts.lineUp, hiddenAbove); break;
    case kTextScrollLineDown: dv = -std::min(amounts.lineDown, belowBottom); break;
    case kTextScrollColumnLeft: dh = std::min(textscroll::ColumnStep(record), hiddenLeft + 1); break;
    case kTextScrollColumnRight: dh = -std::min(textscroll::ColumnStep(record), beyondRight); break;
    case kTextScrollPageUp: dv = std::min(viewHeight - amounts.lineDown, hiddenAbove); break;
    case kTextScrollPageDown: dv = -std::min(viewHeight - amounts.pageDown, belowBottom); break;
    case kTextScrollPageLeft: dh = std::min(viewWidth, hiddenLeft + 1); break;
    case kTextScrollPageRight: dh = -std::min(viewWidth, beyondRight); break;
    default: {
      const int32 n = int32(c & 0x3FFFFFFF);
      if (c & 0x40000000)
        dh = hiddenLeft - (std::min(n, hRange) - 1);
      else
        dv = hiddenAbove - std::min(n, vRange);
      break;
    }
  }
  if (vRange < 0) dv = 0;
  if (hRange < 0) dh = 0;
  if (dh) textrec::ClearGoalH(record);
  TXScrollBy(record, dv, dh, draw);
}

void TXScrollBy(TextRecHandle record, int32 dv, int32 dh, Bool32 drawBars) {
  if (dv == 0 && dh == 0) return;
  LOffsetRect(&textrec::DestRect(record), dh, dv);
  if (textrec::Flags(record) & kTextRecCollapsed) return;
  const bool inactiveOwnerDrawn =
      !(textrec::Flags(record) & kTextRecActive) && (textrec::Mode(record) & kTextModeOwnerDrawn);
  if (textrec::Rotated(record) || inactiveOwnerDrawn) {
    const WindHandle window = WCurrentPortWindow();
    const Rect rect = textlayout::RectWithScrollBars(record);
    WInvalRect(window, &rect);
    WUpdate(window);
    return;
  }
  TDraw(record);
  if (drawBars) textscroll::DrawBars(record);
}
