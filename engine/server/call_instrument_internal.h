// The run of a call on a reference already reserved for running, shared
// by the two call entries.
#pragma once

#include "zr/call_instrument.h"

// Fills the connector slots of the reference's proxy caller by name, runs
// it with run and copies the outputs back, stopping at the first error.
[[nodiscard]] MgErr CallInstrumentRun(uInt32 viRef, int32 inputCount, int32 outputCount, const CallInstrParam *params,
                                      Bool32 run);
