// The least form of the main loop's level and wake mode. The level is the
// nesting depth of engine event handling: a handler called by the outermost
// loop runs at depth 1, one called by a loop nested inside a handler
// deeper. The wake mode is recorded for the callers that switch it around
// a blocking call; every mode wakes the loop alike here, because the pump
// waits on the one wake event that posted messages signal too.
#include <atomic>

#include "ui/ui_internal.h"
#include "zr/ui_loop.h"

namespace {
std::atomic<int32> gWakeMode{kWakeModeDefault};
}  // namespace

int32 WIsAtRootLevel(void) { return WNestingDepth() <= 1; }

int32 WSetWakeMode(int32 mode) { return gWakeMode.exchange(mode); }
