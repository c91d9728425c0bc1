// Running and resetting VIs, as far as opening and closing them needs.
#pragma once

#include "zr/types.h"

struct VI;

// Starts the VI: 0 when it runs. 1003 for a VI without runnable code;
// 1000 while no VI can run (the execution kernel starts no VI yet).
[[nodiscard]] MgErr RunVI(VI *vi, int32 options);
// Stops a running VI and makes it idle; with wait, returns once it is.
MgErr Reset(VI *vi, Bool32 wait);

// Gives the data spaces of a top-level VI (kinds 2 and 10) the VI's
// priority and execution system.
void PropagatePriority(VI *vi);
// Readies a data space for its code (the code message of procedure entry
// 5): 2 for a VI without runnable code, else 0.
[[nodiscard]] MgErr CodeInitDSMsg(UHandle ds);
