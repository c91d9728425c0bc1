// Probes: a probe is a small VI whose data space shows a wire's value. Its
// input and output controllers are bound into its parameter table at one
// of the controllers' five copies, and the element of the probed diagram
// that waits for the probe is held until the probe has run.
#pragma once

#include "zr/exec_abi.h"
#include "zr/types.h"

// Binds the probe's input (connector 0) and output (connector 1)
// controllers at copy k into entries 0 and 1 of the data space's parameter
// table (size words 0); the output's controller index, or -1 when the data
// space has no table or not both controllers.
int32 ProbeBindDataSpace(UPtr ds, int32 copy);
// Counts one hold of the element down; at 0 the element goes back on its
// running context's queue.
void ReleaseProbeElement(QE *element);
