// Destroying engine windows. WDestroy takes the window off the screen and
// the window list at once, but its record is freed only later, by the
// dispose window's event procedure, so that no record disappears while a
// window procedure or a drawing setup still uses it.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_record.h"
#include "zr/automation.h"
#include "zr/debug.h"
#include "zr/ime.h"
#include "zr/regions.h"
#include "zr/ui_loop.h"
#include "zr/ui_services.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
constexpr int32 kDisposeHandleOffset = 16;

// Frees the record and what it owns, after its OS window has gone or been
// handed back to its owner. Its queued events go first, unless the queue
// is being walked already.
void DisposeRecord(WindHandle window, bool flushEvents) {
  WindowRecord *r = WRecordOf(window);
  if (flushEvents) WFlushWindowEvents(window);
  if (r->setupDepth != 0) {
    DWarn("disposing a window that is set up for drawing");
    return;
  }
  if (r->clipRegion) DDestroyRgn(r->clipRegion);
  if (r->idleRegion) DDestroyRgn(r->idleRegion);
  r->clipRegion = r->idleRegion = 0;
  if (r->style != kWStyleUnlisted && !IsSubpanelChild(r)) {
    WForgetFocus(window);
    if (WMouseDownWindow() == window) WSetMouseDownWindow(0);
    if (const uInt32 os = r->osWindow) {
      WRemoveRecordProperty(os);
      if (IsWrapped(r)) {
        (void)platform::SetWindowLongA(os, platform::GWL_WNDPROC, r->oldWindowProc);
        (void)platform::InvalidateRect(os, nullptr, true);
      } else {
        (void)platform::DestroyWindow(os);
      }
    }
  }
  while (WKillTimer(window, -1)) {
  }
  WFreeRecord(window);
}
}  // namespace

void WDestroy(WindHandle window) {
  window = WResolveWindow(window);
  WindowRecord *r = WRecordOf(window);
  if (!r || r->disposed) {
    DWarn("WDestroy of an unknown window");
    return;
  }
  if (WGetIMEWindow() == window) WClearIMEWindow();
  if (WTrackingState() && WTrackingWindow() == window) DInternalWarn("WDestroy called on tracking window.");
  if (r->sizeState == kSizeMaximized && !IsSubpanelChild(r)) WSize(window, &r->restore);
  WForgetLazyPort(window);
  EmbedDetachControls(window);
  r = WRecordOf(window);
  if (r->osWindow && !IsSubpanelChild(r) && !IsWrapped(r) && r->visible) WHide(window);
  r = WRecordOf(window);
  WEventRec event{};
  event.kind = kEvtDisposeWindow;
  event.window = WDisposeWindowHandle();
  event.source = kEventSourceEngine;
  event.SetI32(kDisposeHandleOffset, window);
  r->disposed = 1;
  r->eventProc = nullptr;
  const bool modal = WModalStackTop() && (r->style & kWStyleModal);
  WSetModalStack(window, 2);
  if (modal && !IsFloater(r->style)) WEnableWindows(window, 1, 0);
  if (r->style != kWStyleUnlisted) WListRemove(window);
  if (WMouseDownWindow() == window) WSetMouseDownWindow(0);
  r->refValue = 0;
  // Without a dispose window or a queue nothing can refer to the record
  // later, so it goes at once.
  // The dispose window itself goes at once, leaving the disposals queued
  // for it to the window system's shutdown.
  if (window == WDisposeWindowHandle())
    DisposeRecord(window, false);
  else if (!event.window || WPostEvent(&event, 0, kLevelRoot) != kErrNone)
    DisposeRecord(window, true);
}

int32 WDisposeEventProc(WEventRec *event, intptr_t) {
  if (event->kind != kEvtDisposeWindow) return 0;
  const WindHandle window = event->GetI32(kDisposeHandleOffset);
  const WindowRecord *r = WRecordOf(window);
  if (!r || !r->disposed) {
    DWarn("bad window record in a disposal event");
    return 0;
  }
  if (window == WCurrentPortWindow()) {
    // Still drawn into: freed on a later pass, once the port has moved on.
    WEventRec again = *event;
    if (WPostEvent(&again, 0, kLevelRoot) != kErrNone) DWarn("disposal of a window not posted again");
    return 0;
  }
  DisposeRecord(window, true);
  return 0;
}

// Frees at once the records of every disposal still queued: the window
// system's shutdown.
int32 WDisposeQueued(const WEventRec *event, intptr_t disposeWindow) {
  if (event->kind != kEvtDisposeWindow || event->window != WindHandle(disposeWindow)) return 0;
  const WindHandle window = event->GetI32(kDisposeHandleOffset);
  if (WRecordOf(window)) {
    WResetSetupDepth(window);
    DisposeRecord(window, false);
  }
  return 1;
}

void WDisposeLeftoverRecords(void) {
  while (const WindHandle window = WAnyRecord()) {
    WResetSetupDepth(window);
    DisposeRecord(window, false);
  }
}
