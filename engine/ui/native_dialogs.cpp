// Around a modal dialog of the window system (a file dialog, a message
// box): while it is up the engine's windows and the top-most outside
// windows of the process take no input and the floaters are hidden, the
// loop counts one modal level deeper for a dialog of the user interface,
// and wakes reach the main thread as posted messages, which the dialog's
// own loop dispatches.
#include <atomic>

#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "zr/debug.h"
#include "zr/thread.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {
std::atomic<int32> gNativeDialogs{0};
bool gUIDialogUp;
int32 gKeptWakeMode;

void EnableRoot(bool enable) {
  if (const platform::HWND root = WRootOSWindow()) (void)platform::EnableWindow(root, enable);
}

int32 WNativeDialogState(bool enter, bool uiDialog) {
  if (!ThIsMainThread()) DWarn("native dialog state changed off the main thread");
  if (uiDialog) {
    if (enter) {
      if (gUIDialogUp) DWarn("a native dialog is up already");
      WChangeModalDepth(1);
    }
    gUIDialogUp = enter;
  }
  if (enter) {
    if (uiDialog) gKeptWakeMode = WSetWakeMode(kWakeModePostedMessage);
    EnableRoot(false);
    WEnableWindows(0, 0, 0);
    if (gNativeDialogs.fetch_add(1) != 0) DWarn("native dialogs nested");
  } else {
    const bool last = gNativeDialogs.fetch_sub(1) == 1;
    WEnableWindows(0, 1, 0);
    if (last) EnableRoot(true);
    if (uiDialog) WSetWakeMode(gKeptWakeMode);
  }
  const int32 result = WUpdateFloaters(enter ? 1 : 0, 0, nullptr);
  if (uiDialog && !enter) WChangeModalDepth(0);
  return result;
}
}  // namespace

int32 WNativeDialogSetup(void) { return WNativeDialogState(true, true); }
int32 WNativeDialogRestore(void) { return WNativeDialogState(false, true); }
int32 WNativeNonUIDialogSetup(void) { return WNativeDialogState(true, false); }
int32 WNativeNonUIDialogRestore(void) { return WNativeDialogState(false, false); }

int32 WNativeDialogCount(void) { return gNativeDialogs.load(); }

void WAlertDialogCount(int32 up) {
  if (up)
    gNativeDialogs.fetch_add(1);
  else
    gNativeDialogs.fetch_sub(1);
}
