// The own scroll bars of a text record, drawn and tracked by the engine's
// scroll bars: the text gives each bar its value (the hidden part), page
// (the view's size) and total (the laid-out size) and applies the scroll
// codes a track returns. The bars take the record's rect with bars less
// its view: the vertical one at the right, the horizontal one below.
#include "ui/text/layout/text_layout_parts.h"
#include "ui/text/scroll/text_scroll_parts.h"
#include "zr/scroll_bar.h"
#include "zr/text_edit.h"

namespace {

struct BarPlace {
  Rect rect;
  int32 value;
  int32 page;
  int32 total;
};

// The vertical bar; horizontalValue is the value a track starts from for
// the horizontal bar (hidden left + 1, as its direct moves count).
BarPlace VerticalBar(TextRecHandle record) {
  const Rect view = textlayout::UnrotatedView(record);
  const LRect dest = textrec::DestRect(record);
  int32 vBarWidth = 0, hBarHeight = 0;
  textlayout::ScrollBarSizes(textrec::Mode(record), &vBarWidth, &hBarHeight);
  return BarPlace{Rect{view.top, view.right, view.bottom, int16(view.right + vBarWidth)}, view.top - dest.top,
                  view.bottom - view.top, dest.bottom - dest.top};
}
BarPlace HorizontalBar(TextRecHandle record, bool tracking) {
  const Rect view = textlayout::UnrotatedView(record);
  const LRect dest = textrec::DestRect(record);
  int32 vBarWidth = 0, hBarHeight = 0;
  textlayout::ScrollBarSizes(textrec::Mode(record), &vBarWidth, &hBarHeight);
  const int32 hidden = view.left - dest.left + (tracking ? 1 : 0);
  return BarPlace{Rect{view.bottom, view.left, int16(view.bottom + hBarHeight), view.right}, hidden,
                  view.right - view.left, dest.right - dest.left};
}

bool Inside(const Rect &r, Point pt) { return pt.v >= r.top && pt.v < r.bottom && pt.h >= r.left && pt.h < r.right; }

}  // namespace

namespace textscroll {

void DrawBars(TextRecHandle record) { TXDrawScrollBars(record); }

}  // namespace textscroll

void TXDrawScrollBars(TextRecHandle record) {
  if (textrec::Flags(record) & kTextRecCollapsed) return;
  const uInt32 mode = textrec::Mode(record);
  if (mode & kTextModeVScrollBar) {
    const BarPlace bar = VerticalBar(record);
    DrawSBar(&bar.rect, bar.value, bar.page, bar.total, nullptr, nullptr, 1, kSBarSystemLook);
  }
  if (mode & kTextModeHScrollBar) {
    const BarPlace bar = HorizontalBar(record, false);
    DrawSBar(&bar.rect, bar.value, bar.page, bar.total, nullptr, nullptr, 0, kSBarSystemLook);
  }
}

int32 TXTrackScrollBars(TextRecHandle record, int32 point) {
  const uInt32 mode = textrec::Mode(record);
  const Point pt = PointOfPacked(point);
  const bool vertical = (mode & kTextModeVScrollBar) && Inside(VerticalBar(record).rect, pt);
  const bool horizontal = !vertical && (mode & kTextModeHScrollBar) && Inside(HorizontalBar(record, true).rect, pt);
  if (!vertical && !horizontal) return 0;
  for (;;) {
    const BarPlace bar = vertical ? VerticalBar(record) : HorizontalBar(record, true);
    const int32 code = TrackSBar(&bar.rect, pt, bar.value, bar.page, bar.total, nullptr, nullptr, vertical ? 1 : 0,
                                 kSBarSystemLook, 1);
    if (code == kSBarTrackEnded) break;
    TXScroll(record, code, 0);
  }
  return vertical ? 1 : 2;
}
