// The root window: a hidden window of class "ZRFrame" on the main thread.
// It owns the engine's top-level windows, so that they stand together in
// the window order, and it receives what other threads and drivers send
// the main thread as window messages: the main loop's wakes, device
// service requests, socket events and occurrence firings.
#include "platform/clipboard/clipboard.h"
#include "platform/window/desktop.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_palette.h"
#include "zr/automation.h"
#include "zr/clipboard.h"
#include "zr/config.h"
#include "zr/devices.h"
#include "zr/main_event_services.h"
#include "zr/manager.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/quit.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {
using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::UINT;
using platform::WPARAM;

constexpr UINT kQueryEndSession = 0x0011;
constexpr UINT kCommNotify = 0x0044;
constexpr UINT kSocketEvent = platform::WM_USER;  // wParam the socket, lParam the event word
constexpr UINT kDriverService = platform::WM_USER + 1;
constexpr UINT kFireOccurrence = platform::WM_USER + 2;
constexpr UINT kReactivate = platform::WM_USER + 4;
constexpr UINT kAutomationCall = platform::WM_USER + 6;
constexpr UINT kAutomationPost = platform::WM_USER + 7;

HWND gRootOSWindow;
int32 gAppInactive;

// The window of the thread that takes the activation from the engine: its
// active window, else its first visible one.
uInt32 WindowOfThread(uint32_t thread) {
  platform::GUITHREADINFO info{sizeof(platform::GUITHREADINFO), 0, 0, 0};
  if (platform::GetGUIThreadInfo(thread, &info) && info.hwndActive) return info.hwndActive;
  struct Search {
    HWND found;
  } search{0};
  (void)platform::EnumThreadWindows(
      thread,
      [](HWND w, LPARAM context) {
        auto *s = reinterpret_cast<Search *>(context);
        if (!platform::IsWindowVisible(w)) return 1;
        s->found = w;
        return 0;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The application went to the back or came to the front: the root
// window's event procedure hears of it, and floaters follow.
void ApplicationActivated(bool active, uint32_t otherThread) {
  gAppInactive = active ? 0 : 1;
  if (!WRootWindowHandle()) return;
  if (!active) (void)platform::SetFocus(0);
  WEventRec event{};
  event.kind = active ? kEvtAppActivated : kEvtAppDeactivated;
  event.window = kRootWindow;
  event.source = kEventSourceEngine;
  WSendEvent(&event);
  if (active && !WFocusChangeInProgress()) QuitAutomationIfIdle();
  uInt32 insertAfter = active ? 0 : WindowOfThread(otherThread);
  (void)WUpdateFloaters(active ? 0 : 1, 0, insertAfter ? &insertAfter : nullptr);
  if (active) {
    WClearPaletteRealized();
    WActivateApp();
  }
}

bool RunAsService() {
  Bool32 on = 0;
  (void)CfgGetDefaultC(kCfgBool, "runAsService", &on);  // missing: off
  return on != 0;
}

// Asked to close (or to end the session): the engine's own main loop takes
// it as a quit request.
LRESULT CloseRequested(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!MgStartedByLauncher()) return platform::DefWindowProcA(window, message, wParam, lParam);
  (void)WPostQuitRequest();
  return WQuitRequested() ? 1 : 0;
}

void ServeDriver(DeviceHandle device) {
  if (device) ProdDriver(device);
}

LRESULT HandleFrameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kWakeMessage: WServeRootWake(); return 0;
    case platform::WM_ACTIVATE: (void)platform::PostMessage(window, kReactivate, 0, 0); return 0;
    case platform::WM_ACTIVATEAPP: ApplicationActivated(wParam != 0, uint32_t(lParam)); return 0;
    case kQueryEndSession:
      if (RunAsService()) return 1;
      return CloseRequested(window, message, wParam, lParam);
    case platform::WM_CLOSE: return CloseRequested(window, message, wParam, lParam);
    case platform::WM_GETMINMAXINFO: {
      auto *info = reinterpret_cast<platform::MINMAXINFO *>(lParam);
      info->ptMinTrackSize = platform::POINT{1, 1};
      info->ptMaxTrackSize = platform::POINT{30000, 30000};
      return 0;
    }
    case platform::WM_WINDOWPOSCHANGING:
      reinterpret_cast<platform::WINDOWPOS *>(lParam)->flags |=
          platform::SWP_NOSIZE | platform::SWP_NOMOVE | platform::SWP_NOACTIVATE;
      return 0;
    case platform::WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == platform::SC_CLOSE) return 0;
      break;
    case kReactivate: WReactivate(); return 0;
    case platform::WM_DRAWCLIPBOARD:
    case platform::WM_CHANGECBCHAIN: (void)WClipboardRootMessage(message, wParam, lParam); return 0;
    case kQueryNewPalette:
    case kPaletteChanged: return WRootPaletteMessage(window, message, wParam);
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
  const LRESULT result = WDefProc(window, message, wParam, lParam);
  WChangeNestingDepth(1);
  return result;
}

}  // namespace

LRESULT ZRFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WChangeNestingDepth(1);
  const LRESULT result = HandleFrameMessage(window, message, wParam, lParam);
  WWakeIfEventsPending();
  WChangeNestingDepth(-1);
  return result;
}

namespace {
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
  uint32_t style, exStyle;
  RootStyles(&style, &exStyle);
  const char *title = MgAppName();
  gRootOSWindow =
      WCreateClassWindow(exStyle, kFrameClass, title ? title : "", style, platform::RECT{0, -10000, 10, -9990}, 0);
  if (!gRootOSWindow) return kErrIO;
  // The display's close request (the X window's close button) is the
  // root window's to answer, as a quit request.
  platform::SetDesktopCloseWindow(gRootOSWindow);
  if (exStyle & platform::WS_EX_TOOLWINDOW) (void)platform::ShowWindow(gRootOSWindow, platform::SW_SHOWNOACTIVATE);
  return kErrNone;
}

void WDestroyRootOSWindow(void) {
  if (!gRootOSWindow) return;
  // Messages posted to it would outlive it in the thread's queue.
  platform::MSG left;
  while (platform::PeekMessage(&left, gRootOSWindow, 0, 0, platform::PM_REMOVE)) {
  }
  platform::SetDesktopCloseWindow(0);
  (void)platform::DestroyWindow(gRootOSWindow);
  gRootOSWindow = 0;
}

uInt32 WRootOSWindow(void) { return gRootOSWindow; }

int32 WApplicationInactive(void) { return gAppInactive; }

void WSetApplicationInactive(int32 inactive) { gAppInactive = inactive; }

uintptr_t GetZRAppWindHandle(void) { return gRootOSWindow; }
