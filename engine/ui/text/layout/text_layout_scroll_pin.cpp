// Scroll pinning after layout: when the text ends before the view's right
// or bottom edge, the dest rect slides right and down to close the gap,
// but never so far that the text's start leaves the view's top or left
// edge. A scrolled text that an edit shortened thus slides back so that no
// empty space shows after its end while its start is hidden.
#include <algorithm>

#include "ui/text/layout/text_layout_parts.h"

namespace textlayout {

void PinScroll(TextRecHandle record, int32 margin) {
  const Rect view = UnrotatedView(record);
  LRect &dest = textrec::DestRect(record);
  const int32 gapRight = std::max(0, view.right - dest.right - margin);
  const int32 gapBottom = std::max(0, view.bottom - dest.bottom);
  if (gapRight > 0 || gapBottom > 0) LOffsetRect(&dest, gapRight, gapBottom);
  const int32 shiftLeft = std::min(0, margin + view.left - dest.left + 1);
  const int32 shiftUp = std::min(0, view.top - dest.top);
  LOffsetRect(&dest, shiftLeft, shiftUp);
}

}  // namespace textlayout
