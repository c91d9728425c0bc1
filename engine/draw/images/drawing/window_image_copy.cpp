// Drawing a window image: the pixels the window shows copied from its OS
// window's device context into the port, without stretching.
#include "draw/images/image_drawing.h"
#include "draw/images/image_ports_internal.h"
#include "zr/draw_port.h"
#include "zr/window_ops.h"

namespace {
// The window's content origin as drawing into it used it: the origin
// remembered when the window image was opened, for a subpanel child its
// top-level window's origin less the child's position there, else its own.
Point ContentOrigin(WindHandle window) {
  Point origin{};
  if (window == IPortState().openedWindow) return IPortState().openedOrigin;
  if (WIsSubpanelWindow(window)) {
    const WindHandle top = WGetTopLevelWindow(window);
    WGetContentRectOrigin(top, &origin);
    const Point position = WChildToAncestorPoint(window, Point{0, 0}, top);
    return Point{int16(origin.v - position.v), int16(origin.h - position.h)};
  }
  WGetContentRectOrigin(window, &origin);
  return origin;
}
}  // namespace

int32 ICopyWindowImage(ImageID image, const Rect *source, const Rect *dest) {
  const WindHandle window = WindHandle(IValidEntry(image)->words[0]);
  const uInt32 os = window ? WGetHWND(window) : 0;
  if (!os) return 1;
  const Point origin = ContentOrigin(window);
  const int32 left = source->left - origin.h, top = source->top - origin.v;
  const platform::HDC dc = platform::GetDC(os);
  if (!dc) return 1;
  const Rect to = DMapRectToOS(dest);
  (void)platform::BitBlt(platform::HDC(gPort.hdc), to.left, to.top, to.right - to.left, to.bottom - to.top, dc, left,
                         top, platform::SRCCOPY);
  (void)platform::ReleaseDC(os, dc);
  return 0;
}
