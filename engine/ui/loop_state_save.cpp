// Saving the main loop's nesting depth and tracking state around a nested
// synchronous call, and putting them back after it. While a saved state is
// outstanding the loop counts as suspended: a loop run inside the call at
// depth 1 ends on event 52.
#include "ui/ui_internal.h"
#include "zr/ui_loop.h"
#include "zr/window_port.h"

namespace {
constexpr int32 kSavedTracking = 1;
constexpr int32 kSavedInsideTracking = 2;

int32 gSuspensions;
}  // namespace

void WSaveLoopState(int32 save, int32 *depth, int32 *tracking, WSetupRec *setup) {
  if (!depth || !tracking) return;
  if (save) {
    *depth = WNestingDepth();
    *tracking = (WIsTracking() ? kSavedTracking : 0) | (WInsideTracking() ? kSavedInsideTracking : 0);
    WChangeNestingDepth(-*depth);
    WEndTrack();
    ++gSuspensions;
    if (setup) WSetup(0, setup);
    return;
  }
  if (setup) WRestore(setup);
  --gSuspensions;
  if (*tracking & kSavedTracking) WBeginTrack((*tracking & kSavedInsideTracking) ? 1 : 0);
  WChangeNestingDepth(*depth - WNestingDepth());
}

bool WLoopSuspended(void) { return gSuspensions > 0; }
