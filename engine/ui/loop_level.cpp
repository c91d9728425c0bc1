// The main loop's level: how deep engine event handling runs. The nesting
// depth counts the loops and window procedures on the stack (a handler
// called by the outermost loop runs at depth 1); modal dialogs add their
// modal depth. Events posted for the root level wait while the level is 2
// or more.
#include <atomic>

#include "ui/ui_internal.h"
#include "zr/events.h"
#include "zr/ui_loop.h"

namespace {
std::atomic<int32> gModalDepth{0};
}  // namespace

int32 WGetEventLevel(void) {
  return WNestingDepth() + gModalDepth.load() + (WTrackingState() == kTrackingRaisesLevel ? 1 : 0);
}

int32 WIsAtRootLevel(void) { return WGetEventLevel() < 2 ? 1 : 0; }

int32 WChangeModalDepth(int32 enter) {
  if (enter) return gModalDepth.fetch_add(1) + 1;
  const int32 depth = gModalDepth.fetch_sub(1) - 1;
  // Events held for the shallower level may be deliverable now.
  WWakeIfEventsPending();
  return depth;
}

void WWakeIfEventsPending(void) {
  if (WCountPendingEvents() > 0) WWakeMainLoop();
}
