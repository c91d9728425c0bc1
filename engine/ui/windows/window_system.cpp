// Start and end of the window system: the classes, the root OS window and
// the wake machinery, the desktop the windows are shown on, and the two
// records without an OS window (the dispose window and the root window).
#include <cstdlib>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/window/desktop.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_input.h"
#include "ui/windows/window_record.h"
#include "zr/clipboard.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/window_ops.h"

namespace {
// The window system opened the desktop (another owner may have).
bool gOwnsDesktop;

// The engine's windows are shown on the display that ZR_DISPLAY names, or
// on the X server of DISPLAY; without either they are drawn but shown
// nowhere.
void OpenDesktopUnlessOpen() {
  if (platform::DesktopDisplay() || (!std::getenv("ZR_DISPLAY") && !std::getenv("DISPLAY"))) return;
  std::string error;
  gOwnsDesktop = platform::OpenDesktop(&error);
  if (!gOwnsDesktop) DWarn("no desktop: %s", error.c_str());
}

void CloseOwnDesktop() {
  if (gOwnsDesktop) platform::CloseDesktop();
  gOwnsDesktop = false;
}
}  // namespace

MgErr WInitWindowSystem(void) {
  if (WRootWindowHandle()) return kErrNone;
  WSetQuitFlag(false);
  if (MgErr err = WRegisterWindowClasses()) return err;
  OpenDesktopUnlessOpen();
  WBuildKeyTable();
  MgErr err = WCreateRootOSWindow();
  if (!err) err = WWakeInit();
  if (err) {
    WDestroyRootOSWindow();
    CloseOwnDesktop();
    WUnregisterWindowClasses();
    return err;
  }
  const Rect none{0, 0, 0, 0};
  const WindHandle dispose = WCreate(kWStyleEventHandler, nullptr, WDisposeEventProc, &none, 0, 0, 0);
  const WindHandle root = dispose ? WCreate(kWStyleEventHandler, nullptr, nullptr, &none, 0, 0, 0) : 0;
  WSetRootAndDispose(root, dispose);
  if (!root) {
    WTermWindowSystem();
    return kErrMemFull;
  }
  WClipboardWatcherStart();
  return kErrNone;
}

void WTermWindowSystem(void) {
  const WindHandle dispose = WDisposeWindowHandle();
  while (const WindHandle head = WFirstWindow(0)) {
    WResetSetupDepth(head);
    WDestroy(head);
  }
  if (dispose) (void)WFlushEventsIf(WDisposeQueued, dispose);
  WDisposeLeftoverRecords();
  WSetRootAndDispose(0, 0);
  WRecordFocusWindow(0);
  WSetModalStackTop(0);
  WForgetDisabledWindows();
  WForgetTopmostOutsideWindows();
  WSetLastActiveFloater(0);
  WSetMouseDownWindow(0);
  WTrackQueueEmpty();
  // The disposals posted above woke the loop; nothing is left to serve.
  WClearWake();
  WWakeTerm();
  WClipboardWatcherStop();
  WDestroyRootOSWindow();
  if (gDefaultWinPalette && !platform::DeleteObject(platform::HGDIOBJ(gDefaultWinPalette)))
    DWarn("the engine palette could not be deleted");
  gDefaultWinPalette = 0;
  CloseOwnDesktop();
  WUnregisterWindowClasses();
}
