// The least form of bringing the application forward: the engine's
// windows live in its own window system, with no other application's
// windows to come in front of, so there is nothing to raise.
#include "zr/debug.h"
#include "zr/main_event_services.h"

void WActivateApp(void) { DPrintf("WActivateApp"); }
