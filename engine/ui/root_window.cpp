// The root window: a hidden window of class "ZRFrame" on the main thread.
// It owns the engine's top-level windows, so that they stand together in
// the window order, and it receives what other threads and drivers send
// the main thread as window messages: the main loop's wakes, device
// service requests, socket events and occurrence firings.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "zr/automation.h"
#include "zr/config.h"
#include "zr/devices.h"
#include "zr/manager.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/ui_loop.h"

namespace {
using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::UINT;
using platform::WPARAM;

constexpr char kFrameClass[] = "ZRFrame";
constexpr UINT kActivateApp = 0x001C;
constexpr UINT kCommNotify = 0x0044;
constexpr int32 kEvtAppDeactivated = 20;
constexpr int32 kEvtAppActivated = 21;
constexpr UINT kSocketEvent = platform::WM_USER;  // wParam the socket, lParam the event word
constexpr UINT kDriverService = platform::WM_USER + 1;
constexpr UINT kFireOccurrence = platform::WM_USER + 2;
constexpr UINT kAutomationCall = platform::WM_USER + 6;
constexpr UINT kAutomationPost = platform::WM_USER + 7;

HWND gRootOSWindow;
int32 gAppInactive;

// The application went to the back or came to the front: the root
// window's event procedure hears of it.
void ApplicationActivated(bool active) {
  gAppInactive = active ? 0 : 1;
  if (!WRootWindowHandle()) return;
  WEventRec event{};
  event.kind = active ? kEvtAppActivated : kEvtAppDeactivated;
  event.window = kRootWindow;
  event.source = kEventSourceEngine;
  WSendEvent(&event);
}

void ServeDriver(DeviceHandle device) {
  if (device) ProdDriver(device);
}

LRESULT HandleFrameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kWakeMessage: WServeRootWake(); return 0;
    case kActivateApp: ApplicationActivated(wParam != 0); return 0;
    case platform::WM_TIMER:
      if (wParam != kWakeTimerId) break;
      WServeRootWake();
      return 0;
    case kCommNotify: ServeDriver(DevFindByRefNum(int16(wParam))); return 0;
    case kSocketEvent: NCSocketEvent(uInt32(wParam), uInt32(lParam)); return 0;
    case kDriverService: ServeDriver(reinterpret_cast<DeviceHandle>(lParam)); return 0;
    // The cookie may name an occurrence that is gone by now.
    case kFireOccurrence: (void)OccurIfAlive(Occurrence(lParam)); return 0;
    case kAutomationCall:
    case kAutomationPost: {
      const platform::MSG msg{window, message, wParam, lParam, 0, {0, 0}};
      (void)OleAutoHandleThreadMsg(&msg);
      return 0;
    }
    default: break;
  }
  // Loops inside the default procedure count at the caller's depth.
  WChangeNestingDepth(-1);
  const LRESULT result = platform::DefWindowProcA(window, message, wParam, lParam);
  WChangeNestingDepth(1);
  return result;
}

LRESULT ZRFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WChangeNestingDepth(1);
  const LRESULT result = HandleFrameMessage(window, message, wParam, lParam);
  WWakeIfEventsPending();
  WChangeNestingDepth(-1);
  return result;
}

bool ConfigFlag(ConstPStr key, bool fallback) {
  int32 value = fallback ? 1 : 0;
  (void)CfgGetDefault(kCfgBool, key, &value);  // missing or malformed: the default stands
  return value != 0;
}

// Style and extended style of the root window. Hosted by another program,
// the engine keeps its root window out of the task bar unless told
// otherwise.
void RootStyles(uint32_t *style, uint32_t *exStyle) {
  static const uInt8 kUseTaskBar[] = "\012useTaskBar";
  static const uInt8 kHideRootWindow[] = "\016hideRootWindow";
  bool hidden = !MgStartedByLauncher();
  *style = platform::WS_DLGFRAME | platform::WS_SYSMENU;
  if (ConfigFlag(kUseTaskBar, false)) {
    hidden = ConfigFlag(kHideRootWindow, hidden);
    *style = platform::WS_DLGFRAME;
  }
  *exStyle = hidden ? platform::WS_EX_TOOLWINDOW : 0;
  if (!hidden) *style |= platform::WS_VISIBLE;
}
}  // namespace

MgErr WCreateRootOSWindow(void) {
  if (gRootOSWindow) return kErrNone;
  platform::WNDCLASSEXA frameClass{};
  frameClass.lpfnWndProc = ZRFrameProc;
  frameClass.cbWndExtra = 4;
  frameClass.hInstance = MgModuleHandle();
  frameClass.lpszClassName = kFrameClass;
  if (!platform::RegisterClassExA(&frameClass)) return kErrIO;
  uint32_t style, exStyle;
  RootStyles(&style, &exStyle);
  const char *title = MgAppName();
  gRootOSWindow = platform::CreateWindowExA(exStyle, kFrameClass, title ? title : "", style, 0, -10000, 10, 10, 0, 0,
                                            MgModuleHandle(), nullptr);
  if (!gRootOSWindow) {
    (void)platform::UnregisterClassA(kFrameClass, MgModuleHandle());
    return kErrIO;
  }
  if (exStyle & platform::WS_EX_TOOLWINDOW) (void)platform::ShowWindow(gRootOSWindow, platform::SW_SHOWNOACTIVATE);
  return kErrNone;
}

void WDestroyRootOSWindow(void) {
  if (!gRootOSWindow) return;
  (void)platform::DestroyWindow(gRootOSWindow);
  gRootOSWindow = 0;
  (void)platform::UnregisterClassA(kFrameClass, MgModuleHandle());
}

uInt32 WRootOSWindow(void) { return gRootOSWindow; }

int32 WApplicationInactive(void) { return gAppInactive; }

uintptr_t GetZRAppWindHandle(void) { return gRootOSWindow; }
