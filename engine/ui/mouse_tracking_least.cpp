// The least form of mouse tracking: the two flags that tracking sets,
// for the queue's filter and the tracking event getter. No pointer input
// reaches the engine yet, so nothing but WBeginTrack starts a track.
#include <atomic>

#include "ui/ui_internal.h"
#include "zr/ui_loop.h"

namespace {
std::atomic<int32> gTracking{0};
std::atomic<int32> gInsideTracking{0};
}  // namespace

void WBeginTrack(int32 inside) {
  gTracking.store(1);
  gInsideTracking.store(inside ? 1 : 0);
}

void WEndTrack(void) {
  gTracking.store(0);
  gInsideTracking.store(0);
}

int32 WIsTracking(void) { return gTracking.load() || gInsideTracking.load(); }

int32 WInsideTracking(void) { return gInsideTracking.load(); }

int32 WSetInsideTracking(int32 on) { return gInsideTracking.exchange(on ? 1 : 0); }
