// Mouse tracking: the tracking state and window, the abort of a track and
// the hook told of starts and ends.
//
// A track runs on the current port window from WStartTrack to WEndTrack.
// Meanwhile the mouse is captured for the window's OS window, so that its
// input keeps coming while the mouse is outside it; the events that the
// window manager sends to the tracking window go to the tracking queue;
// and the main loop's wakes are served by the tracking loop (wake mode 1),
// which reads the messages itself (tracking_loop.cpp). An abort asked for
// (the window is re-created, say) reaches the tracker as kind 5 at its
// next read; the abort state then records that it was reported.
#include <atomic>

#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "zr/debug.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
std::atomic<int32> gTrackState{0};
std::atomic<WindHandle> gTrackWindow{0};
std::atomic<int32> gInsideTrackLoop{0};
std::atomic<int32> gAbortState{kTrackAbortNone};
int32 gWakeModeBeforeTrack;
uInt32 gCapturedWindow;  // the OS window the track took the capture for
WTrackHook gTrackHook;
}  // namespace

WindHandle WStartTrack(int32 modeFlag) {
  const bool already = gTrackState.load() != 0;
  if (already) DInternalWarn("already tracking");
  const WindHandle window = WCurrentPortWindow();
  if (window && WIsDisposed(window)) DInternalWarn("Trying to start tracking loop on a window that's being destroyed.");
  if (gTrackHook) gTrackHook(1);
  gAbortState.store(kTrackAbortNone);
  WResetTrackBurst();
  gTrackState.store(modeFlag ? kTrackingOn : kTrackingRaisesLevel);
  // The mode from before the first start is the one to put back.
  const int32 kept = WSetWakeMode(kWakeModeQuick);
  if (!already) gWakeModeBeforeTrack = kept;
  if (const uInt32 os = window ? WGetHWND(window) : 0) {
    (void)platform::SetCapture(os);
    gCapturedWindow = os;
  }
  gTrackWindow.store(window);
  return window;
}

int32 WEndTrack(void) {
  if (gWakeModeBeforeTrack) WSetWakeMode(gWakeModeBeforeTrack);
  gWakeModeBeforeTrack = 0;
  // The capture is let go only when the track still holds it: a loop of
  // the window system may have taken it since.
  if (gTrackState.load() && gCapturedWindow && platform::GetCapture() == gCapturedWindow)
    (void)platform::ReleaseCapture();
  gCapturedWindow = 0;
  gTrackWindow.store(0);
  gTrackState.store(0);
  gAbortState.store(kTrackAbortNone);
  gInsideTrackLoop.store(0);
  if (gTrackHook) gTrackHook(0);
  WTrackQueueEmpty();
  WWakeIfEventsPending();
  return 0;
}

int32 WTrackingState(void) { return gTrackState.load(); }

void WSetTrackingState(int32 state) { gTrackState.store(state); }

WindHandle WTrackingWindow(void) { return gTrackWindow.load(); }

int32 WIsTracking(void) { return gTrackState.load() || gInsideTrackLoop.load(); }

int32 WInsideTracking(void) { return gInsideTrackLoop.load(); }

int32 WSetInsideTracking(int32 on) { return gInsideTrackLoop.exchange(on ? 1 : 0); }

void WRequestTrackAbort(void) { gAbortState.store(kTrackAbortRequested); }

int32 WTrackAbortState(void) { return gAbortState.load(); }

void WSetTrackAbortState(int32 state) { gAbortState.store(state); }

int32 WAbortIfTracking(uInt32 osWindow) {
  const int32 state = gTrackState.load();
  const WindHandle window = gTrackWindow.load();
  if (state && window && osWindow && osWindow == WGetHWND(window)) WRequestTrackAbort();
  return state;
}

WTrackHook WSetTrackHook(WTrackHook hook) {
  const WTrackHook previous = gTrackHook;
  gTrackHook = hook;
  return previous;
}
