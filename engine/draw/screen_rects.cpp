// Rectangles on the screen: frames drawn with the pen's path (or, for a
// patterned pen, four strips of the pen's width), fills painted with the
// pen's brush in one strip, rects of many colours in one call, and
// inversion. A rectangle leaves out its
// right and bottom edges. A transfer mode other than copy, or and xor (a
// pen may carry one, and so may a stored picture) is reported and painted
// as copy.
#include <algorithm>

#include "draw/draw_services.h"
#include "draw/screen_pen.h"
#include "draw/screen_primitives.h"
#include "zr/draw.h"
#include "zr/pens.h"

namespace {
void FramePath(const Rect &r, int32 t) {
  const auto dc = PortDC();
  (void)platform::MoveToEx(dc, r.left, r.top, nullptr);
  (void)platform::LineTo(dc, r.right - t, r.top);
  (void)platform::LineTo(dc, r.right - t, r.bottom - t);
  (void)platform::LineTo(dc, r.left, r.bottom - t);
  (void)platform::LineTo(dc, r.left, r.top);
}

void FrameStrips(const Rect &r, int32 t, const ScreenPen &pen) {
  if (pen.style != 0) DInternalWarn("Can't have a pen style and a pen pattern at the same time");
  uInt32 rop = 0;
  if (!PatternRasterOp(pen.mode, &rop)) DInternalWarn("Copy mode %d isn't supported for HostFrameRect", int(pen.mode));
  const auto dc = PortDC();
  const int32 width = r.right - r.left, height = r.bottom - r.top;
  (void)platform::PatBlt(dc, r.left, r.top, width - t, t, rop);
  (void)platform::PatBlt(dc, r.right - t, r.top, t, height - t, rop);
  (void)platform::PatBlt(dc, r.left + t, r.bottom - t, width - t, t, rop);
  (void)platform::PatBlt(dc, r.left, r.top + t, t, height - t, rop);
}
}  // namespace

void HostFrameRect(const Rect *rect) {
  if (BadParameter(rect)) return;
  if (Recorded(kOpFrameRect, rect)) return;
  if (gPens.penTransparent || DEmptyRect(rect)) return;
  const Rect r = DMapRectToOS(rect);
  const ScreenPen pen = CurrentScreenPen();
  const int32 t = pen.size == 0 && !gPort.printing ? 1 : pen.size;
  if (pen.solid)
    FramePath(r, t);
  else
    FrameStrips(r, t, pen);
}

void HostPaintRect(const Rect *rect) {
  if (BadParameter(rect)) return;
  if (Recorded(kOpPaintRect, rect)) return;
  if (gPens.penTransparent) return;
  if (rect->right <= rect->left && rect->bottom <= rect->top) {
    if (rect->right != rect->left || rect->bottom != rect->top) DInternalWarn("Bad rect in HostPaintRect");
    return;
  }
  uInt32 rop = 0;
  if (!PatternRasterOp(CurrentScreenPen().mode, &rop))
    DInternalWarn("This copy mode isn't supported for HostPaintRect");
  const Rect r = DMapRectToOS(rect);
  (void)platform::PatBlt(PortDC(), r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
}

bool HostPaintRectsInColours(const Rect *rects, const DColor *colours, int32 count) {
  if (!rects || !colours || count < 0) return false;
  if (gPort.recording || gPort.printing || IGetExportMode() == kExportPanelImage) return false;
  const uint32_t type = platform::GetObjectType(PortDC());
  if (type != platform::OBJ_DC && type != platform::OBJ_MEMDC) return false;
  for (int32 k = 0; k < count; ++k) {
    const Rect &r = rects[k];
    if (colours[k] == kDTransparent || r.right <= r.left || r.bottom <= r.top) return false;
  }
  if (count == 0) return true;
  HostSelectNormPen(colours[0], colours[0]);
  uInt32 rop = 0;
  if (!NormPenBrushesCached() || !PatternRasterOp(CurrentScreenPen().mode, &rop)) return false;
  // No colour is selected until all are painted, so no brush taken here
  // is given back meanwhile.
  constexpr int32 kRoom = 64;
  platform::RECT device[kRoom];
  platform::HBRUSH brushes[kRoom];
  platform::COLORREF refs[kRoom];
  for (int32 from = 0; from < count; from += kRoom) {
    const int32 n = std::min(kRoom, count - from);
    for (int32 k = 0; k < n; ++k) {
      const Rect d = DMapRectToOS(&rects[from + k]);
      device[k] = platform::RECT{d.left, d.top, d.right, d.bottom};
      uInt32 ref = 0;
      brushes[k] = platform::HBRUSH(NormPenFillOf(colours[from + k], &ref));
      refs[k] = ref;
    }
    (void)platform::PatBltRectsInColours(PortDC(), device, brushes, refs, n, rop);
  }
  HostSelectNormPen(colours[count - 1], colours[count - 1]);
  return true;
}

void HostHiliteRect(const Rect *rect, uInt32 a, uInt32 b, uInt32 c, uInt32 d) {
  if (BadParameter(rect)) return;
  // Nothing is recorded for a highlight, and nothing drawn while recording.
  if (gPort.recording || gPens.penTransparent) return;
  if (!IGetPortWindow()) DAbort("no window");
  DInvertRect(rect, a, b, c, d);
}

void DInvertRect(const Rect *rect, uInt32, uInt32, uInt32, uInt32) {
  if (BadParameter(rect)) return;
  const Rect r = DMapRectToOS(rect);
  if (!IGetPortWindow() || !gPort.hdc) {
    DAbort("no window");
    return;
  }
  const auto dc = PortDC();
  constexpr platform::COLORREF kWhite = platform::RGB(255, 255, 255), kBlack = platform::RGB(0, 0, 0);
  const platform::COLORREF text = platform::SetTextColor(dc, kWhite);
  const platform::COLORREF back = platform::SetBkColor(dc, kBlack);
  const platform::RECT device{r.left, r.top, r.right, r.bottom};
  (void)platform::InvertRect(dc, &device);
  if (text != kWhite) (void)platform::SetTextColor(dc, text);
  if (back != kBlack) (void)platform::SetBkColor(dc, back);
}
