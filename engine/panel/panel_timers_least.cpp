// The least form of the panel timers and the clipboard hand-over that the
// application's event procedure routes: no window timer runs yet (the
// update queue is drained by its own posted events, blinking only counts
// its timer starts), no animation is listed and the engine has no
// clipboard of its own.
#include "zr/debug.h"
#include "zr/main_event_services.h"

void TakeOSClipboard(void) {}

void HandleUpdateQueueTimer(void) {}

void HandleAnimationTimer(void) {}

void HandleBlinkEvent(int32 timerId) { DPrintf("HandleBlinkEvent %d: no panel blinks yet", int(timerId)); }
