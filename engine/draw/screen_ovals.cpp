// Rounded rectangles and ovals on the screen. The device draws a pen wider
// than one pixel as a band centred on the shape's outline, so a frame of a
// pen of any size but 1 is drawn in a box inset by half the pen size and
// grown by one pixel at the right and bottom; a frame's inside is left
// alone by drawing it with the null brush. Fills paint the inside with the pen's brush and
// the outline with its pen, both in the pen's colour.
#include "draw/screen_primitives.h"
#include "draw/screen_shape_pen.h"
#include "platform/gdi/gdi.h"
#include "zr/geometry.h"

namespace {
// The first steps every shape takes: true when the shape is done with (a
// null rect, a recorded picture, or a pen that draws nothing).
template <typename... A>
bool OvalNotDrawn(const Rect *rect, int32 opcode, A... arguments) {
  return BadParameter(rect) || Recorded(opcode, rect, arguments...) || ShapePenDrawsNothing();
}

// The device box of the rect inset by half the pen size, and with `extend`
// grown by one pixel at the right and bottom.
platform::RECT OvalDeviceBox(const Rect *rect, int32 inset, bool extend) {
  Rect r = DMapRectToOS(rect);
  DInsetRect(&r, int16(inset), int16(inset));
  const int32 more = extend ? 1 : 0;
  return platform::RECT{r.left, r.top, r.right + more, r.bottom + more};
}

// The box of a frame, and of an oval's fill: fitted to a pen of a size
// other than 1.
platform::RECT OvalPenBox(const Rect *rect) {
  const int32 size = ScreenPenSize();
  return size != 1 ? OvalDeviceBox(rect, size / 2, true) : OvalDeviceBox(rect, 0, false);
}

// Draws the shape with the stock null brush selected in place of the
// pen's, then selects the pen's again; failures are fatal with the texts
// given.
template <typename Draw>
void WithNullBrush(const char *selectFault, const char *restoreFault, Draw draw) {
  const auto dc = platform::HDC(gPort.hdc);
  const platform::HGDIOBJ previous = platform::SelectObject(dc, gPens.stockNullBrush);
  if (!previous) DAbort("%s", selectFault);
  draw(dc);
  if (!platform::SelectObject(dc, previous)) DAbort("%s", restoreFault);
}
}  // namespace

void HostFrameRoundRect(const Rect *rect, int32 ovalWidth, int32 ovalHeight) {
  if (OvalNotDrawn(rect, kOpFrameRoundRect, ovalWidth, ovalHeight)) return;
  const platform::RECT r = OvalPenBox(rect);
  WithNullBrush("7", "8", [&](platform::HDC dc) {
    (void)platform::RoundRect(dc, r.left, r.top, r.right, r.bottom, ovalWidth, ovalHeight);
  });
}

void HostPaintRoundRect(const Rect *rect, int32 ovalWidth, int32 ovalHeight) {
  if (OvalNotDrawn(rect, kOpPaintRoundRect, ovalWidth, ovalHeight)) return;
  const platform::RECT r = OvalDeviceBox(rect, ScreenPenSize() / 2, false);
  (void)platform::RoundRect(platform::HDC(gPort.hdc), r.left, r.top, r.right, r.bottom, ovalWidth, ovalHeight);
}

void HostFrameOval(const Rect *rect) {
  if (OvalNotDrawn(rect, kOpFrameOval)) return;
  const platform::RECT r = OvalPenBox(rect);
  WithNullBrush("SelectObject failed for getting the brush", "SelectObject Failed for getting the brush",
                [&](platform::HDC dc) { (void)platform::Ellipse(dc, r.left, r.top, r.right, r.bottom); });
}

void HostPaintOval(const Rect *rect) {
  if (OvalNotDrawn(rect, kOpPaintOval)) return;
  const platform::RECT r = OvalPenBox(rect);
  (void)platform::Ellipse(platform::HDC(gPort.hdc), r.left, r.top, r.right, r.bottom);
}
