// The key-focus indicators: a black frame, the system's focus rectangle
// inside or just outside the rect, or nothing.
#include "platform/gdi/gdi.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/look.h"
#include "zr/regions.h"

namespace {

// The focus rectangle of the rect in device coordinates; nothing on a
// port without a device context.
void DrawFocusRectOnPort(Rect rect) {
  if (!gPort.hdc) return;
  const Rect device = DMapRectToOS(&rect);
  const platform::RECT os{device.left, device.top, device.right, device.bottom};
  (void)platform::DrawFocusRect(platform::HDC(gPort.hdc), &os);
}

}  // namespace

void FocusStyleAdjustRect(int32 style, Rect *rect, int32 *draws) {
  if (draws) *draws = style != kFocusNone;
  if (!rect) return;
  if (style == kFocusInset) DInsetRect(rect, 4, 4);
  if (style == kFocusOutset) DInsetRect(rect, -1, -1);
}

void FocusStyleDraw(int32 style, const Rect *rect) {
  if (!rect) return;
  Rect r = *rect;
  switch (style) {
    case kFocusFrame:
      DSelectNormPen(0x000000, 0x000000);
      DFrameRect(&r);
      break;
    case kFocusInset:
      DInsetRect(&r, 4, 4);
      DrawFocusRectOnPort(r);
      break;
    case kFocusOutset:
      DInsetRect(&r, -1, -1);
      DrawFocusRectOnPort(r);
      break;
    default: break;
  }
}
