// Scrolling a rectangle of the current window: its pixels move inside it
// and what the move uncovers is invalidated and painted in the fill colour
// when asked. A move of the whole width or height uncovers everything: the
// rectangle is then only invalidated and painted.
#include <cstdlib>

#include "draw/screen_pen.h"
#include "draw/screen_primitives.h"
#include "platform/window/window.h"
#include "zr/pens.h"
#include "zr/window_ops.h"

namespace {
// Paints the rect with the normal pen in the fill colour; the pen selected
// before comes back.
template <typename Paint>
void PaintInFillColour(DColor fillColour, DColor bwFillColour, Paint paint) {
  SavedPen saved{};
  DSaveCurPen(&saved);
  DSelectNormPen(fillColour, bwFillColour);
  paint();
  DRestoreCurPen(&saved);
}

// The rows, then the columns, that a move by (dh, dv) uncovers.
void PaintUncovered(Rect rest, int32 dh, int32 dv) {
  Rect strip = rest;
  if (dv > 0) {
    strip.bottom = int16(rest.top + dv);
    rest.top = strip.bottom;
    HostPaintRect(&strip);
  } else if (dv < 0) {
    strip.top = int16(rest.bottom + dv);
    rest.bottom = strip.top;
    HostPaintRect(&strip);
  }
  strip = rest;
  if (dh > 0) {
    strip.right = int16(rest.left + dh);
    HostPaintRect(&strip);
  } else if (dh < 0) {
    strip.left = int16(rest.right + dh);
    HostPaintRect(&strip);
  }
}
}  // namespace

void HostScrollRect(const Rect *rect, int32 dh, int32 dv, int32 invalidate, DColor fillColour, DColor bwFillColour) {
  if (BadParameter(rect)) return;
  // Nothing is recorded for a scroll, and nothing moves while recording.
  if (gPort.recording) return;
  const WindHandle window = IGetPortWindow();
  const bool fills = fillColour != kDTransparent;
  if (std::abs(int64(dh)) >= RectWidth(rect) || std::abs(int64(dv)) >= RectHeight(rect)) {
    if (invalidate) WInvalRect(window, rect);
    if (fills) PaintInFillColour(fillColour, bwFillColour, [&] { HostPaintRect(rect); });
    return;
  }
  if (!window) {
    DAbort("%s", "");
    return;
  }
  const Rect r = DMapRectToOS(rect);
  const platform::RECT device{r.left, r.top, r.right, r.bottom};
  (void)platform::ScrollWindowEx(WGetHWND(window), dh, dv, &device, &device, 0, nullptr,
                                 invalidate ? platform::SW_INVALIDATE : 0);
  if (!fills || (dh == 0 && dv == 0)) return;
  PaintInFillColour(fillColour, bwFillColour, [&] { PaintUncovered(*rect, dh, dv); });
}
