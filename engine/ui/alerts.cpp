// Alerts: a line "WAlert: <text>" in the debug output, and the window
// system's message box over the root window, with the application's name
// as its title and an exclamation icon, brought to the front and kept
// over other windows. While it is up the engine's window
// procedures give every message default processing and the box counts as
// a native modal dialog. An alert raised while a window is being painted
// takes that window out of the way (minimized), so that its paint cannot
// raise the alert again the moment the box closes; every window is drawn
// afresh afterwards.
#include <cstdio>

#include "platform/process/debug_output.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "zr/events.h"
#include "zr/manager.h"
#include "zr/strings.h"
#include "zr/thread.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
constexpr platform::UINT kAlertStyle = platform::MB_ICONEXCLAMATION | platform::MB_SETFOREGROUND | platform::MB_TOPMOST;
constexpr platform::UINT kReactivateMessage = platform::WM_USER + 4;  // the root window's request to reactivate
bool gAlertUp;
}  // namespace

bool WAlertUp(void) { return gAlertUp; }

void WAlert(ConstPStr text) {
  if (!text) return;
  char message[256];
  (void)PToCStr(text, message);
  char line[sizeof "WAlert: " + sizeof message];
  (void)snprintf(line, sizeof line, "WAlert: %s", message);
  platform::DebugOutputLine(line);
  // The engine's windows belong to the main thread: an alert of another
  // thread is a box of its own, with no owner and no window touched.
  if (!ThIsMainThread()) {
    (void)platform::MessageBoxA(0, message, MgAppName(), kAlertStyle);
    return;
  }
  const bool wasUp = gAlertUp;
  gAlertUp = true;
  WAlertDialogCount(1);
  const platform::HWND root = WRootOSWindow();
  (void)platform::MessageBoxA(root, message, MgAppName(), kAlertStyle);
  if (!WNotPainting()) {
    const WindHandle painted = WCurrentPortWindow();
    if (const platform::HWND os = painted ? WGetHWND(painted) : 0) {
      WSetVisibleFlag(painted, 0);
      WSetActiveFlag(painted, 0);
      (void)platform::PostMessage(os, platform::WM_SYSCOMMAND, platform::SC_MINIMIZE, 0);
      (void)platform::PostMessage(root, kReactivateMessage, 0, 0);
    }
  }
  gAlertUp = wasUp;
  WAlertDialogCount(0);
  WInvalRect(kEveryWindow, nullptr);
}
