// Saving the main loop's nesting depth and tracking state around a nested
// synchronous call, and putting them back after it.
#include "ui/ui_internal.h"
#include "zr/ui_loop.h"

namespace {
constexpr int32 kSavedTracking = 1;
constexpr int32 kSavedInsideTracking = 2;
}  // namespace

void WSaveLoopState(int32 save, int32 *depth, int32 *tracking) {
  if (!depth || !tracking) return;
  if (save) {
    *depth = WNestingDepth();
    *tracking = (WIsTracking() ? kSavedTracking : 0) | (WInsideTracking() ? kSavedInsideTracking : 0);
    WChangeNestingDepth(-*depth);
    WEndTrack();
    return;
  }
  if (*tracking & kSavedTracking) WBeginTrack((*tracking & kSavedInsideTracking) ? 1 : 0);
  WChangeNestingDepth(*depth - WNestingDepth());
}
