// The system beep: the display's bell, counted as well so that a test on
// the headless display can tell that it rang.
#include <atomic>

#include "platform/window/window.h"
#include "zr/window_ops.h"

namespace {
std::atomic<int32> gBeeps{0};
}  // namespace

void WBeep(void) {
  gBeeps.fetch_add(1, std::memory_order_relaxed);
  (void)platform::MessageBeep(0);
}

int32 WBeepCount(void) { return gBeeps.load(std::memory_order_relaxed); }
