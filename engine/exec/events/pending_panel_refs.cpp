// Panel references that wait for the event resuming a panel's deferred
// input. The event oracle posts that event without holding the panel's
// reference back, so no reference waits and there is nothing to let go.
#include "zr/exec.h"

void ReleasePendingPanelRef(intptr_t) {}
