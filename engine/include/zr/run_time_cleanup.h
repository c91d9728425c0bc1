// Clean-up procedures that run when the top-level VI that registered them
// finishes, or when its data space is disposed.
#pragma once

#include "zr/types.h"

typedef MgErr (*CleanupProcPtr)(UPtr argument);

// Registration modes.
enum : int32 {
  kCleanupRemove = 0,      // remove the registration of procedure and argument
  kCleanupOnVIFinish = 2,  // run when the calling top-level VI finishes
  kCleanupAfterReset = 3,  // run when the calling top-level VI's run ends aborted
  kCleanupOnVIFinishIfNotTop = 4,  // as 2, refused from the top-level VI's own code
  kCleanupAfterResetIfNotTop = 5,  // as 3, refused from the top-level VI's own code
  kCleanupOnElementReset = 6,  // the calling element's entry: run when its data space is reset
};

// Non-zero when a registration was made (modes 2 to 5; a procedure and
// argument already registered are not registered twice; modes 4 and 5 are
// refused when the calling element is the top of its call chain), removed
// (mode 0), or set or cleared (mode 6, null procedure: clear) for the
// calling thread's current element, else 0.
ZR_EXPORT int32 RTSetCleanupProc(CleanupProcPtr procedure, UPtr argument, int32 mode);
// Runs, once, every procedure registered for the current top-level VI and
// forgets them: the execution engine calls this when the VI finishes.
void RTRunCleanupProcs(void);
// Runs, once, every procedure registered while the code of the call chain
// topped by the data space ds ran, and forgets them: disposing a data space
// calls this, so that nothing registered for it outlives it.
void RTRunDataSpaceCleanupProcs(UPtr ds);
// The same for the end of a run of ds: the procedures of modes 2 and 4,
// or, for a run that ended aborted (afterReset), those of modes 3 and 5.
void RTRunRunEndCleanupProcs(UPtr ds, bool afterReset);
