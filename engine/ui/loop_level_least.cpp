// The least form of the main loop's wake mode: it is recorded for the
// callers that switch it around a blocking call; every mode wakes the loop
// alike here, because the pump waits on the one wake event that posted
// messages signal too.
#include <atomic>

#include "zr/ui_loop.h"

namespace {
std::atomic<int32> gWakeMode{kWakeModeDefault};
}  // namespace

int32 WSetWakeMode(int32 mode) { return gWakeMode.exchange(mode); }
