// The least form of mouse input for engine windows: button and move
// messages become engine events (kinds 1, 2, 3, 4 and 22) with their local
// and global points and the modifier bits of the buttons and keys the
// message reports. Click counting, the wheel and entry and exit notices
// come with the full input translation.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"

namespace {
Point gLastLocal{-32768, -32768};

int32 Modifiers(uintptr_t keys) {
  int32 bits = 0;
  if (keys & platform::MK_SHIFT) bits |= 0x2;
  if (keys & platform::MK_CONTROL) bits |= 0x31;
  if (keys & platform::MK_LBUTTON) bits |= 0x400;
  if (keys & platform::MK_MBUTTON) bits |= 0x2000;
  if (keys & platform::MK_RBUTTON) bits |= 0x4000;
  return bits;
}

void PackPoint(WEventRec *event, int32 offset, Point p) {
  event->SetI16(offset, p.v);
  event->SetI16(offset + 2, p.h);
}
}  // namespace

bool WDocumentInput(WindHandle window, uInt32 osWindow, uInt32 message, uintptr_t wParam, intptr_t lParam) {
  int32 kind = 0;
  int16 button = 0;
  switch (message) {
    case platform::WM_MOUSEMOVE: kind = kEvtMouseMoved; break;
    case platform::WM_LBUTTONDOWN: kind = kEvtMouseDown, button = 1; break;
    case platform::WM_LBUTTONUP: kind = kEvtMouseUp, button = 1; break;
    case platform::WM_RBUTTONDOWN: kind = kEvtRightMouseDown, button = 2; break;
    case platform::WM_RBUTTONUP: kind = kEvtMouseUp, button = 2; break;
    default: return false;
  }
  const WindowRecord *r = WRecordOf(window);
  const int16 x = int16(lParam & 0xFFFF), y = int16((lParam >> 16) & 0xFFFF);
  platform::POINT screen{x, y};
  (void)platform::ClientToScreen(osWindow, &screen);
  const Point local{int16(y + r->content.top), int16(x + r->content.left)};
  if (kind == kEvtMouseMoved && local.v == gLastLocal.v && local.h == gLastLocal.h) kind = kEvtMouseIdle;
  gLastLocal = local;
  WEventRec event{};
  event.kind = kind;
  event.window = window;
  event.source = kEventSourceInput;
  PackPoint(&event, 16, local);
  PackPoint(&event, 20, Point{int16(screen.y), int16(screen.x)});
  event.SetI32(24, Modifiers(wParam));
  if (button) event.SetI16(28, button);
  (void)WDispatchEvent(&event);
  return true;
}
