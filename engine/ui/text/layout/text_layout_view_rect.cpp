// Setting a text record's view rect: the collapsed flag, room for the
// record's own scroll bars, and the dest rect aligned with the new view by
// the justification and inset by the margin. A new width lays the text out
// again; a new position alone does not. A rotated record does the work in
// unrotated coordinates (both rects turned a quarter about their centres)
// and keeps its view rect turned back.
#include <algorithm>

#include "ui/text/layout/text_layout_parts.h"
#include "zr/support.h"

namespace textlayout {

void ScrollBarSizes(uInt32 mode, int32 *vBarWidth, int32 *hBarHeight) {
  constexpr int32 kSmallScrollBar = 11;
  if (mode & kTextModeSmallScrollBars) {
    *vBarWidth = *hBarHeight = kSmallScrollBar;
    return;
  }
  const ScrollBarMetrics *metrics = SystemScrollBarMetrics();
  *vBarWidth = metrics->vBarWidth;
  *hBarHeight = metrics->hBarHeight;
}

}  // namespace textlayout

void TXSetViewRect(TextRecHandle record, const Rect *rect) {
  const uInt32 mode = textrec::Mode(record);
  const bool rotated = textrec::Rotated(record);
  Rect view = *rect;
  const Rect oldView = textlayout::UnrotatedView(record);
  if (rotated) RotateRect90(&view);

  int32 vBarWidth = 0, hBarHeight = 0;
  textlayout::ScrollBarSizes(mode, &vBarWidth, &hBarHeight);
  const bool vBar = mode & kTextModeVScrollBar, hBar = mode & kTextModeHScrollBar;
  const int32 width = view.right - view.left, height = view.bottom - view.top;
  const bool collapsed = width < 2 || (vBar && width < vBarWidth + 2) || (hBar && height < hBarHeight);
  if (collapsed)
    textrec::Flags(record) |= kTextRecCollapsed;
  else
    textrec::Flags(record) &= ~kTextRecCollapsed;
  if (vBar) view.right = int16(view.right - vBarWidth);
  if (hBar) view.bottom = int16(view.bottom - hBarHeight);

  const int32 viewWidth = view.right - view.left;
  const int32 margin = TXMargin(record);
  LRect dest = textrec::DestRect(record);
  // The text area: the view less one pixel and the margin on the left and
  // the margin on the right. Text that scrolls sideways (kind 2) keeps a
  // laid-out width wider than that, aligned in it by the justification,
  // so that the dest stays as wide as its widest line.
  const int32 innerLeft = view.left + 1 + margin, innerRight = view.right - margin;
  const int32 innerWidth = innerRight - innerLeft;
  const int32 destHeight = dest.bottom - dest.top;
  dest.top = view.top;
  dest.bottom = view.top + destHeight;
  const int32 laidOutWidth = dest.right - dest.left;
  const bool laidOut = textrec::LineTable(record) != nullptr;
  if (laidOut && textrec::Kind(record) == kTextKindHardBreaks && laidOutWidth > innerWidth) {
    switch (mode & kTextModeJustifyMask) {
      case kTextModeJustifyRight: dest.left = innerRight - laidOutWidth; break;
      case kTextModeJustifyCentre: dest.left = innerLeft + (innerWidth - laidOutWidth) / 2; break;
      default: dest.left = innerLeft; break;
    }
    dest.right = dest.left + laidOutWidth;
  } else {
    dest.left = innerLeft;
    dest.right = innerRight;
  }
  if (dest.right <= dest.left) dest.right = dest.left + 1;
  textrec::DestRect(record) = dest;

  if (rotated) RotateRect90(&view);
  textrec::ViewRect(record) = view;
  if (UHandle table = textrec::LineTable(record)) {
    textrec::LineHeader(table)->goalH = kNoGoalH;
    if (viewWidth != oldView.right - oldView.left) TXMarkChanged(record, -1, 0, 0);
  }
}

Rect textlayout::RectWithScrollBars(TextRecHandle record) {
  const uInt32 mode = textrec::Mode(record);
  Rect rect = UnrotatedView(record);
  int32 vBarWidth = 0, hBarHeight = 0;
  ScrollBarSizes(mode, &vBarWidth, &hBarHeight);
  if (mode & kTextModeVScrollBar) rect.right = int16(rect.right + vBarWidth);
  if (mode & kTextModeHScrollBar) rect.bottom = int16(rect.bottom + hBarHeight);
  if (textrec::Rotated(record)) RotateRect90(&rect);
  return rect;
}
