// Saving the main loop's nesting depth and tracking state around a nested
// synchronous call, and putting them back after it. While a saved state is
// outstanding the loop counts as suspended: a loop run inside the call at
// depth 1 ends on event 52.
#include "ui/ui_internal.h"
#include "zr/ui_loop.h"
#include "zr/window_port.h"

namespace {
// The saved tracking word: the tracking state, and this bit for the
// inside-tracking flag.
constexpr int32 kSavedInsideTracking = 0x100;

int32 gSuspensions;
}  // namespace

void WSaveLoopState(int32 save, int32 *depth, int32 *tracking, WSetupRec *setup) {
  if (!depth || !tracking) return;
  if (save) {
    *depth = WNestingDepth();
    *tracking = WTrackingState() | (WInsideTracking() ? kSavedInsideTracking : 0);
    WChangeNestingDepth(-*depth);
    WSetTrackingState(0);
    WSetInsideTracking(0);
    ++gSuspensions;
    if (setup) WSetup(0, setup);
    return;
  }
  if (setup) WRestore(setup);
  --gSuspensions;
  WSetTrackingState(*tracking & ~kSavedInsideTracking);
  WSetInsideTracking(*tracking & kSavedInsideTracking);
  WChangeNestingDepth(*depth - WNestingDepth());
}

bool WLoopSuspended(void) { return gSuspensions > 0; }
