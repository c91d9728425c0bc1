// VI entry points for callers outside the engine (an exported entry of a
// built library, an event-callback VI, an automation call): a pool of
// instances of one VI that such a caller reserves, runs to completion on
// its own thread with a borrowed execution context and releases.
#pragma once

#include "zr/exec_abi.h"
#include "zr/types.h"

constexpr MgErr kErrEPPoolClosed = 1122;  // the pool was closing and is now gone

// Runs a proxy caller's data space to the end on the given context (null:
// the calling thread's, borrowing an extra one for a foreign thread, given
// back afterwards when others need it). Unless keepYieldMode is set the
// context yields with mode 0 during the run. Afterwards the five standard
// floating-point exceptions are masked and rounding is to nearest,
// whatever the VI changed. 0, or 1018 for a missing data space or context.
[[nodiscard]] MgErr RunVISynchronously(UPtr ds, ExecCtx *ctx, Bool32 keepYieldMode);
// The run itself: starts the data space's root element on ctx's system and
// runs the dispatch loop until the run ended, then restores the context.
// 0, or 1 when the data space has no synchronous-call record.
int32 SynchGo(ExecCtx *ctx, UPtr ds);
