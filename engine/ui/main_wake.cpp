// Wake-up of the main thread. Any thread may ask the main loop for an idle
// step; the wake counter makes all requests between two idle steps cost
// one signal of the main wake event, on which the blocking pump (and any
// timed wait on the main thread) waits. The idle step clears the counter.
#include <atomic>

#include "ui/ui_internal.h"
#include "zr/events.h"
#include "zr/thread.h"

namespace {
std::atomic<int32> gWakeCount{0};
std::atomic<ThEvent *> gWakeEvent{nullptr};
}  // namespace

MgErr WWakeInit(void) {
  if (gWakeEvent.load()) return kErrNone;
  ThEvent *event = nullptr;
  if (MgErr err = ThEventCreate(&event, nullptr, 0)) return err;
  gWakeEvent.store(event);
  return kErrNone;
}

void WWakeTerm(void) {
  if (ThEvent *event = gWakeEvent.exchange(nullptr)) ThEventDestroy(event);
}

int32 WWakeMainLoop(void) {
  // A wake already outstanding stays so until the next idle step.
  if (gWakeCount.fetch_add(1) != 0) return 0;
  ThEvent *event = gWakeEvent.load();
  if (!event) return 0;
  ThEventSignal(event);
  return 1;
}

void WClearWake(void) { gWakeCount.store(0); }

bool WWakePending(void) { return gWakeCount.load() != 0; }

ThEvent *WGetWakeEvent(void) { return gWakeEvent.load(); }
