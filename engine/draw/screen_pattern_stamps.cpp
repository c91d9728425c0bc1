// Pattern stamps, drawn when a picture is played back: a 5 x 5 pattern
// painted around each of a list of points with the current pen, one pixel
// at a time.
#include "draw/pen_internal.h"
#include "draw/screen_primitives.h"
#include "platform/gdi/gdi.h"
#include "zr/draw.h"

namespace {
constexpr int32 kStampSide = 5;
constexpr int32 kStampReach = kStampSide / 2;

// Paints the stamp's set pixels around the device point.
void StampAt(platform::HDC dc, const uInt8 *pattern, int32 h, int32 v) {
  for (int32 column = 0; column < kStampSide; ++column) {
    for (int32 row = 0; row < kStampSide; ++row) {
      if (!(pattern[column] & 0x80 >> row)) continue;
      const int32 x = h + column - kStampReach, y = v + row - kStampReach;
      (void)platform::MoveToEx(dc, x, y, nullptr);
      (void)platform::LineTo(dc, x + 1, y);
      (void)platform::MoveToEx(dc, x, y, nullptr);
    }
  }
}
}  // namespace

// A list of no points draws nothing and leaves the pen where it is: there
// is no last point for the pen to end at.
void DPolyPattern(const uInt8 *pattern, int32 n, const Point *points, const void *extra) {
  if (BadParameter(points) || Recorded(kOpPolyPattern, pattern, n, points, extra) || n <= 0) return;
  if (!gPens.penTransparent) {
    if (!pattern || !extra) {
      DAbort("Invalid arguments to dpolypattern");
    } else {
      DPrintf("onscreen pattern");
      const auto dc = platform::HDC(gPort.hdc);
      for (int32 i = 0; i < n; ++i) {
        const Rect at{points[i].v, points[i].h, points[i].v, points[i].h};
        const Rect device = DMapRectToOS(&at);
        StampAt(dc, pattern, device.left, device.top);
      }
    }
  }
  gScreenPenPos = points[n - 1];
}
