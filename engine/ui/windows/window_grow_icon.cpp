// The grow box in the bottom-right corner of the current port window: the
// diagonal grip of a resizable window, drawn in the system's shadow and
// highlight colours, or the themed size box where visual styles are used.
#include "ui/windows/window_record.h"
#include "zr/draw.h"
#include "zr/look.h"
#include "zr/support.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
constexpr uInt32 kSystemColour = 0x01000000;
constexpr uInt32 kFaceColour = kSystemColour + 11;
constexpr uInt32 kFrameColour = kSystemColour + 3;
constexpr uInt32 kHighlightColour = kSystemColour + 4;
constexpr uInt32 kShadowColour = kSystemColour + 5;
constexpr uInt32 kWhite = 0xFFFFFF;
constexpr uInt32 kBlack = 0x000000;

void EraseBox(const Rect *rect) {
  DSelectNormPen(kFaceColour, kWhite);
  DPaintRect(rect);
  DSelectNormPen(kFrameColour, kBlack);
  DFrameRect(rect);
}

// One grip line, k pixels in from the corner.
void GripLine(const Rect *rect, int32 k) {
  DMoveTo(rect->right - k, rect->bottom);
  DLineTo(rect->right, rect->bottom - k);
}
}  // namespace

void WDrawGrowIcon(const Rect *rect, int32 erase) {
  if (!rect || WCurrentSubpanelWindow()) return;
  const WindowRecord *r = WRecordOf(WCurrentPortWindow());
  if (!r || !(r->style & kWStyleResizable)) {
    if (erase) EraseBox(rect);
    return;
  }
  if (erase) {
    if (DUsingVisualStyles() && ThemeSizeBox(rect, 1)) return;
    EraseBox(rect);
  }
  const int32 width = rect->right - rect->left, height = rect->bottom - rect->top;
  DSelectNormPen(kShadowColour, kBlack);
  GripLine(rect, 5);
  GripLine(rect, 6);
  if (width > 9 && height > 9) {
    GripLine(rect, 9);
    GripLine(rect, 10);
  }
  if (width > 13 && height > 13) {
    GripLine(rect, 13);
    GripLine(rect, 14);
  }
  DSelectNormPen(kHighlightColour, kWhite);
  GripLine(rect, 7);
  GripLine(rect, 11);
  const ScrollBarMetrics *metrics = SystemScrollBarMetrics();
  if (metrics->hBarHeight > 12 && metrics->vBarWidth > 13) GripLine(rect, 15);
}
