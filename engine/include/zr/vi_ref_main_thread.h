// Work on a VI reference that belongs to the main thread (making its proxy
// caller, preparing a callback VI's pool: the loader, the object heaps and
// the VI list are the main thread's), asked for from any thread.
#pragma once

#include "zr/types.h"

typedef MgErr (*VIRefMainThreadWork)(uInt32 viRef);

// Runs work(viRef) on the main thread and answers its result: at once on
// the main thread; from another thread posted to the main thread, the
// caller waiting until it has run. A caller that would wait while the
// engine quits (the main loop no longer runs posted calls) gives up with
// 1026, and its posted work is then not done; a post that fails answers
// its error.
[[nodiscard]] MgErr VIRefOnMainThread(VIRefMainThreadWork work, uInt32 viRef);
