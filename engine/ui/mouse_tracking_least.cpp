// The least form of mouse tracking: the tracking state and window, and the
// inside-tracking flag of a tracking loop that is taking its events. Events
// that the window manager sends to the tracking window meanwhile go to the
// tracking queue. No pointer input reaches the engine yet, so nothing takes
// events from that queue but the tracker's own reads.
#include <atomic>

#include "ui/ui_internal.h"
#include "zr/debug.h"
#include "zr/ui_loop.h"
#include "zr/window_port.h"

namespace {
std::atomic<int32> gTrackState{0};
std::atomic<WindHandle> gTrackWindow{0};
std::atomic<int32> gInsideTrackLoop{0};
int32 gWakeModeBeforeTrack;
// 2 when an abort of the track is asked for; the tracker's next read ends it.
std::atomic<int32> gAbortState{0};
}  // namespace

WindHandle WStartTrack(int32 modeFlag) {
  if (gTrackState.load()) DInternalWarn("already tracking");
  gTrackState.store(modeFlag ? kTrackingOn : kTrackingRaisesLevel);
  // The tracking loop serves wakes as the pump does.
  gWakeModeBeforeTrack = WSetWakeMode(kWakeModeQuick);
  gTrackWindow.store(WCurrentPortWindow());
  return gTrackWindow.load();
}

int32 WEndTrack(void) {
  if (gWakeModeBeforeTrack) WSetWakeMode(gWakeModeBeforeTrack);
  gWakeModeBeforeTrack = 0;
  gTrackWindow.store(0);
  gTrackState.store(0);
  gAbortState.store(0);
  gInsideTrackLoop.store(0);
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

void WRequestTrackAbort(void) { gAbortState.store(2); }

int32 WTrackAbortState(void) { return gAbortState.load(); }
