// One window message as the main loop's pump hands it on.
//
// Keyboard and mouse messages go to the top-level window of the window
// they arrived at: the engine's windows take input as a whole, whatever
// child window lies under the mouse or holds the focus. When no engine
// window procedure claims such a re-targeted message (by resetting the
// message state), the child gets it afterwards as well, so that outside
// child windows keep working.
//
// A message for a window of no engine record, and the mouse-down on a
// window frame, may run a loop of the window system's own (a dialog of
// outside code, moving or sizing a window): for their duration the wakes
// travel in the mode that such a loop serves.
//
// The tracking loop takes its messages itself and shares these steps: the
// note of the message taken, the re-targeting and the delivery in the
// message's wake mode.
#include "platform/threads/os_thread.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "zr/fpu.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {
using platform::HWND;
using platform::MSG;
using platform::UINT;

constexpr UINT kNonClientLeftDown = 0xA1;
constexpr UINT kNonClientRightDown = 0xA4;
constexpr UINT kLastMouseButtonMessage = 0x209;

MSG gCurrentMessage;
bool gRedispatchPending;
int32 gLastMousePoint;  // i16 v in the low half, i16 h in the high half

bool IsMouseMessage(UINT message) {
  return message >= platform::WM_MOUSEFIRST && message <= kLastMouseButtonMessage;
}

bool IsRetargetable(UINT message) {
  return (message >= platform::WM_KEYFIRST && message <= platform::WM_KEYLAST) || IsMouseMessage(message);
}

// The top-level window above the message's window: the last one before the
// root window (or before none) on the way up.
HWND TopLevelTarget(HWND window) {
  const HWND root = WRootOSWindow();
  for (HWND parent = platform::GetParent(window); parent && parent != root; parent = platform::GetParent(window))
    window = parent;
  return window;
}

// Mouse messages carry their point in the client space of their window.
platform::LPARAM MovePoint(platform::LPARAM packed, HWND from, HWND to) {
  platform::POINT point{int16_t(packed & 0xFFFF), int16_t((packed >> 16) & 0xFFFF)};
  (void)platform::ClientToScreen(from, &point);
  (void)platform::ScreenToClient(to, &point);
  return platform::LPARAM((uint32_t(uint16_t(point.y)) << 16) | uint16_t(point.x));
}

// A window that holds the capture takes its input itself, and so does an
// outside window that an engine record wraps.
bool KeepsItsInput(HWND window) {
  if (platform::GetCapture() == window) return true;
  const WindHandle record = WLookupOSWindow(window, 1);
  return record && WIsSubclassedOSWindow(record);
}
}  // namespace

void WNoteTakenMessage(const MSG &taken, bool redispatch) {
  gLastMousePoint = PackedPoint(Point{int16(taken.pt.y), int16(taken.pt.x)});
  gCurrentMessage = taken;
  gRedispatchPending = redispatch;
}

bool WRetargetInput(const MSG &taken, MSG *target, bool *otherThread) {
  *target = taken;
  *otherThread = false;
  if (!taken.hwnd || !IsRetargetable(taken.message) || KeepsItsInput(taken.hwnd)) return false;
  target->hwnd = TopLevelTarget(taken.hwnd);
  if (target->hwnd == taken.hwnd) return false;
  if (IsMouseMessage(taken.message)) target->lParam = MovePoint(taken.lParam, taken.hwnd, target->hwnd);
  *otherThread = platform::GetWindowThreadProcessId(target->hwnd, nullptr) != platform::OsThreadId();
  return true;
}

int32 WMessageWakeMode(const MSG &msg) {
  if (msg.message == kNonClientLeftDown || msg.message == kNonClientRightDown) return kWakeModeWakeThread;
  if (msg.hwnd && msg.hwnd != WRootOSWindow() && !WLookupOSWindow(msg.hwnd, 1)) return kWakeModePostedMessage;
  return kWakeModeDefault;
}

WScopedWakeMode::WScopedWakeMode(int32 mode) : mode_(mode) {
  if (mode_ == kWakeModeDefault) return;
  FPUPrepareOutsideCode();
  kept_ = WSetWakeMode(mode_);
}

WScopedWakeMode::~WScopedWakeMode() {
  if (mode_ == kWakeModeDefault) return;
  FPUReset();
  WSetWakeMode(kept_);
}

void WDeliverMessage(const MSG &msg, bool otherThread) {
  if (otherThread)
    (void)platform::SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  else
    (void)platform::DispatchMessage(&msg);
}

bool WHandleMessage(const MSG &taken, int32 block) {
  WNoteTakenMessage(taken, true);
  (void)platform::TranslateMessage(&taken);
  MSG msg;
  bool otherThread;
  const bool retargeted = WRetargetInput(taken, &msg, &otherThread);
  {
    const WScopedWakeMode mode(WMessageWakeMode(msg));
    WDeliverMessage(msg, otherThread);
    // No engine window claimed it: the window it arrived at gets it too.
    if (retargeted && gRedispatchPending) {
      const WScopedWakeMode again(kWakeModePostedMessage);
      (void)platform::DispatchMessage(&taken);
    }
  }
  return block == 0 && msg.message == platform::WM_TIMER;
}

void WResetMessageState(void) { gRedispatchPending = false; }

void WGetLastMousePoint(int32 *point) {
  if (point) *point = gLastMousePoint;
}

void WSetLastMousePoint(int32 point) { gLastMousePoint = point; }

void WSetCurrentMessageKind(uInt32 message) { gCurrentMessage.message = message; }

const MSG *WCurrentMessage(void) { return &gCurrentMessage; }
