// Mouse input as engine events: the clicks of one button in quick
// succession on nearly one spot count as a series (double, triple clicks),
// the points of an input event in local and global coordinates, and the
// wheel's distance in notches.
#include <cstdlib>
#include <cstring>

#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_input.h"
#include "zr/debug.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {
constexpr int32 kClickSlop = 2;  // pixels a click of a series may stray

int32 gLastButton = -1;
uInt32 gLastClickTime;
Point gLastClickPoint;
int32 gClickCount;
bool gDoubleClick;
Point gLastLocal{-32768, -32768};

void SetPoint(WEventRec *event, int32 offset, Point p) {
  event->SetI16(offset, p.v);
  event->SetI16(offset + 2, p.h);
}

// The message being served becomes the double-click message of its button.
void MarkDoubleClick() {
  const uInt32 message = WCurrentMessage()->message;
  uInt32 doubled = platform::WM_LBUTTONDBLCLK;
  if (message == platform::WM_RBUTTONDOWN) {
    doubled = platform::WM_RBUTTONDBLCLK;
  } else if (message == platform::WM_MBUTTONDOWN) {
    doubled = platform::WM_MBUTTONDBLCLK;
  } else if (message != platform::WM_LBUTTONDOWN && message != platform::WM_LBUTTONDBLCLK) {
    DWarn("WClickCount: message 0x%lx is no button-down", static_cast<unsigned long>(message));
  }
  WSetCurrentMessageKind(doubled);
}
}  // namespace

int32 WClickCount(uInt32 messageTime, Point global, int32 button) {
  gDoubleClick = false;
  int32 bits = kModLeftButton;
  if (button != gLastButton) {
    gLastButton = button;
    gClickCount = 1;
  } else if (messageTime - gLastClickTime <= platform::GetDoubleClickTime() &&
             std::abs(global.v - gLastClickPoint.v) <= kClickSlop &&
             std::abs(global.h - gLastClickPoint.h) <= kClickSlop) {
    ++gClickCount;
    if (gClickCount % 2 == 0) {
      bits |= kModDoubleClick;
      gDoubleClick = true;
    }
    if (gClickCount >= 3) bits |= kModTripleClick;
    MarkDoubleClick();
  } else {
    gClickCount = 1;
  }
  gLastClickTime = messageTime;
  gLastClickPoint = global;
  return bits;
}

bool WDoubleClickPending(void) { return gDoubleClick; }

Point WFillEventPoints(WindHandle window, WEventRec *event, const Point *messagePoint) {
  if (messagePoint) {
    platform::POINT p{messagePoint->h, messagePoint->v};
    if (event->kind != kEvtWheel) (void)platform::ClientToScreen(WGetHWND(WGetTopLevelWindow(window)), &p);
    WSetLastMousePoint(PackedPoint(Point{int16(p.y), int16(p.x)}));
  }
  int32 packed = 0;
  WGetLastMousePoint(&packed);
  const Point global = PointOfPacked(packed);
  Point local = global;
  WGlobalToLocal(window, &local);
  SetPoint(event, kEvtGlobalPoint, global);
  SetPoint(event, kEvtLocalPoint, local);
  gLastLocal = local;
  return local;
}

Point WLastLocalMousePoint(void) { return gLastLocal; }

void WSetWheelDelta(WEventRec *event, int32 distance) {
  const float notches = float(distance) * 0.008333334f;
  std::memcpy(reinterpret_cast<uInt8 *>(event) + kEvtWheelDelta, &notches, sizeof notches);
}
