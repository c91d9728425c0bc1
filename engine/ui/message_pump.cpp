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
#include "platform/threads/os_thread.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "zr/fpu.h"
#include "zr/ui_loop.h"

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

int32 TemporaryWakeMode(const MSG &msg) {
  if (msg.message == kNonClientLeftDown || msg.message == kNonClientRightDown) return kWakeModeWakeThread;
  if (msg.hwnd && msg.hwnd != WRootOSWindow() && !WLookupOSWindow(msg.hwnd, 1)) return kWakeModePostedMessage;
  return kWakeModeDefault;
}

// Runs the delivery in the wake mode (0: the mode in force), with the
// floating-point unit as outside code expects it and reset after.
template <typename Deliver>
void InWakeMode(int32 mode, Deliver deliver) {
  if (mode == kWakeModeDefault) {
    deliver();
    return;
  }
  FPUPrepareOutsideCode();
  const int32 kept = WSetWakeMode(mode);
  deliver();
  FPUReset();
  WSetWakeMode(kept);
}
}  // namespace

bool WHandleMessage(const MSG &taken, int32 block) {
  gLastMousePoint = int32(uint32_t(uint16_t(taken.pt.y)) | uint32_t(uint16_t(taken.pt.x)) << 16);
  (void)platform::TranslateMessage(&taken);
  gCurrentMessage = taken;
  gRedispatchPending = true;

  MSG msg = taken;
  bool otherThread = false;
  if (msg.hwnd && IsRetargetable(msg.message)) {
    msg.hwnd = TopLevelTarget(taken.hwnd);
    if (msg.hwnd != taken.hwnd) {
      if (IsMouseMessage(msg.message)) msg.lParam = MovePoint(msg.lParam, taken.hwnd, msg.hwnd);
      otherThread = platform::GetWindowThreadProcessId(msg.hwnd, nullptr) != platform::OsThreadId();
    }
  }
  const bool retargeted = msg.hwnd != taken.hwnd;
  InWakeMode(TemporaryWakeMode(msg), [&] {
    if (otherThread)
      (void)platform::SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    else
      (void)platform::DispatchMessage(&msg);
    // No engine window claimed it: the window it arrived at gets it too.
    if (retargeted && gRedispatchPending)
      InWakeMode(kWakeModePostedMessage, [&] { (void)platform::DispatchMessage(&taken); });
  });
  return block == 0 && msg.message == platform::WM_TIMER;
}

void WResetMessageState(void) { gRedispatchPending = false; }

void WGetLastMousePoint(int32 *point) {
  if (point) *point = gLastMousePoint;
}

const MSG *WCurrentMessage(void) { return &gCurrentMessage; }
