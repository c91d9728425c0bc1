// Where a new panel window goes and how large it is.
//
// Windows are staggered over the usable screen area (the screen inset by
// 2 pixels, its left edge 130 pixels in): the default window size is the
// configured default rectangle or two thirds of the area each way (at
// least 520 x 350), and as many positions fit as the steps dx and dy
// allow, an even number so that a panel and its diagram never separate.
// The n-th window since the last reset takes position n modulo that
// number. A panel of its own sets the size instead: its objects' bounds
// with a 32-pixel margin, clipped to the stagger rectangle and grown
// towards the golden ratio.
#include <algorithm>
#include <cmath>

#include "objheap/heap/objheap_internal.h"
#include "zr/debug.h"
#include "zr/obj_class.h"
#include "zr/panel_windows.h"
#include "zr/window_ops.h"

namespace {
constexpr int32 kAreaInset = 2;
constexpr int32 kAreaLeftReserve = 130;
constexpr int32 kMinDefaultWidth = 520;
constexpr int32 kMinDefaultHeight = 350;
constexpr int32 kInitialDx = 10;
constexpr int32 kInitialDy = 30;
constexpr int32 kContentMargin = 32;
constexpr double kGolden = 1.618;
constexpr double kGoldenInverse = 0.618;
constexpr int32 kPinInset = 4;
constexpr int32 kPinReserve = 60;
constexpr int32 kOptionFrameWidth = 0x8;

Rect gDefaultRect;  // empty until computed (or configured)
int32 gDx = kInitialDx;
int32 gDy = kInitialDy;
int32 gPositions;   // 0: not computed since the last reset
int32 gPlaced;      // windows placed since the last reset

int32 Width(const Rect &r) { return r.right - r.left; }
int32 Height(const Rect &r) { return r.bottom - r.top; }
bool IsEmpty(const Rect &r) { return r.right <= r.left || r.bottom <= r.top; }

Rect UsableArea() {
  Rect area;
  WGetScreenRect(Point{0, 0}, &area);
  area.top = int16(area.top + kAreaInset);
  area.left = int16(area.left + kAreaInset + kAreaLeftReserve);
  area.bottom = int16(area.bottom - kAreaInset);
  area.right = int16(area.right - kAreaInset);
  return area;
}

void ComputePositions(const Rect &area, int32 width, int32 height) {
  const int32 freeWidth = std::max(Width(area) - width, 0), freeHeight = std::max(Height(area) - height, 0);
  int32 positions = std::min(freeWidth / gDx + 1, freeHeight / gDy + 1);
  if (positions & 1) {
    // An odd count is corrected here; it is no fault, so it is noted as a
    // line of the log, without the stack of a warning.
    DPrintf("Number_of_Windows_Per_Screen should be even so that BD and FP never separate.");
    positions &= ~1;
  }
  if (positions > 1) {
    gDx = freeWidth / (positions - 1);
    gDy = freeHeight / (positions - 1);
    gPositions = positions;
  } else {
    gPositions = 2;
    gDx = kInitialDx;
    gDy = kInitialDy;
  }
}

}  // namespace

void StaggerWindowRect(Rect *window) {
  const Rect area = UsableArea();
  if (IsEmpty(gDefaultRect)) {
    const int32 width = std::max(Width(area) * 2 / 3, kMinDefaultWidth);
    const int32 height = std::max(Height(area) * 2 / 3, kMinDefaultHeight);
    gDefaultRect = {0, 0, int16(height), int16(width)};
  }
  const int32 width = std::min(Width(gDefaultRect), Width(area));
  const int32 height = std::min(Height(gDefaultRect), Height(area));
  if (gPositions == 0) ComputePositions(area, width, height);
  const int32 n = gPlaced++ % gPositions;
  window->top = int16(area.top + n * gDy);
  window->left = int16(area.left + n * gDx);
  window->bottom = int16(window->top + height);
  window->right = int16(window->left + width);
}

void SetPanelDefaultRect(const Rect *rect) { gDefaultRect = rect ? *rect : Rect{0, 0, 0, 0}; }

void ResetPanelStagger(void) {
  gPositions = 0;
  gPlaced = 0;
  gDx = kInitialDx;
  gDy = kInitialDy;
}

int32 PanelStaggerPositions(void) { return gPositions; }
Point PanelStaggerSteps(void) { return Point{int16(gDy), int16(gDx)}; }

void PanelWindowRectFor(const Rect *bounds, const Rect *stagger, int32 options, Rect *window, Point *origin) {
  int32 width = std::min(Width(*bounds) + 2 * kContentMargin, Width(*stagger));
  int32 height = std::min(Height(*bounds) + 2 * kContentMargin, Height(*stagger));
  int32 originV = bounds->top - kContentMargin, originH = bounds->left - kContentMargin;
  const int32 wantWidth = int32(std::ceil(kGolden * height));
  if (width < wantWidth) {
    int32 growth = wantWidth - width;
    if (options & kOptionFrameWidth) {
      Rect frame;
      WGetShellRect(kWStyleDocument, &frame);
      growth = std::max(growth, frame.right - frame.left);
    }
    growth = std::min(growth, Width(*stagger) - width);
    width += growth;
    originH -= growth / 2;
  }
  const int32 wantHeight = int32(kGoldenInverse * width);
  if (height < wantHeight) {
    const int32 growth = std::min(wantHeight - height, Height(*stagger) - height);
    height += growth;
    originV -= growth / 2;
  }
  *window = {stagger->top, stagger->left, int16(stagger->top + height), int16(stagger->left + width)};
  *origin = Point{int16(originV), int16(originH)};
}

void PinWindowRectToScreen(Rect *rect) {
  const Point corner{rect->top, rect->left};
  Rect screen;
  WGetScreenRect(corner, &screen);
  if (DPtInRect(corner, &screen)) return;
  const Rect limit = {int16(screen.top + kPinInset), int16(screen.left + kPinInset),
                      int16(screen.bottom - kPinInset - kPinReserve), int16(screen.right - kPinInset - kPinReserve)};
  Point pinned;
  DPinRect(corner, &limit, &pinned);
  DOffsetRect(rect, int16(pinned.h - corner.h), int16(pinned.v - corner.v));
}
