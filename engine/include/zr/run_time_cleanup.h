// Clean-up procedures that run when the top-level VI that registered them
// finishes, or when its data space is disposed.
#pragma once

#include "zr/types.h"

typedef MgErr (*CleanupProcPtr)(UPtr argument);

// Registration modes.
enum : int32 {
  kCleanupRemove = 0,      // remove the registration of procedure and argument
  kCleanupOnVIFinish = 2,  // run when the calling top-level VI finishes
  kCleanupOnElementReset = 6,  // the calling element's entry: run when its data space is reset
};

// Non-zero when a registration was made (mode 2; a procedure and argument
// already registered are not registered twice), removed (mode 0), or set
// or cleared (mode 6, null procedure: clear) for the calling thread's
// current element, else 0.
ZR_EXPORT int32 RTSetCleanupProc(CleanupProcPtr procedure, UPtr argument, int32 mode);
// Runs, once, every procedure registered for the current top-level VI and
// forgets them: the execution engine calls this when the VI finishes.
void RTRunCleanupProcs(void);
// Runs, once, every procedure registered while the code of the call chain
// topped by the data space ds ran, and forgets them: disposing a data space
// calls this, so that nothing registered for it outlives it.
void RTRunDataSpaceCleanupProcs(UPtr ds);
