// The least form of the panel timers and the clipboard hand-over that the
// application's event procedure routes: blinking only counts its timer
// starts, no animation is listed and the engine has no clipboard of its
// own. (Timer 18 drains the update queues: see the transfer folder.)
#include "zr/debug.h"
#include "zr/main_event_services.h"

void TakeOSClipboard(void) {}


void HandleAnimationTimer(void) {}

void HandleBlinkEvent(int32 timerId) { DPrintf("HandleBlinkEvent %d: no panel blinks yet", int(timerId)); }
