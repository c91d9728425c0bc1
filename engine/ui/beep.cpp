// The system beep, counted while the engine has no sound output.
#include <atomic>

#include "zr/window_ops.h"

namespace {
std::atomic<int32> gBeeps{0};
}  // namespace

void WBeep(void) { gBeeps.fetch_add(1, std::memory_order_relaxed); }
int32 WBeepCount(void) { return gBeeps.load(std::memory_order_relaxed); }
