// The execution engine's part of a data space's header: what binding a
// data space to its VI asks of it, and what disposal releases.
#pragma once

#include "zr/types.h"

// Clears the run-state part of the header: run state, aborted byte, run
// count and reservation count.
void InitDSExecState(UPtr ds);
// The execution record: the subroutine byte says whether the VI has no
// code of its own (it runs inside its callers'), and the entry record
// through which callers claim it. 0, or 2 without memory.
[[nodiscard]] MgErr InitDSExecRecord(UPtr ds, bool noOwnCode);
// The entry points of the VI's code: the procedure table (allocated once,
// with room for its 20 entries) and the address the code is entered at,
// the header's code word. 0; 1 when the header names no code; 2 without
// memory.
[[nodiscard]] MgErr BuildDSEntryPoints(UPtr ds);
// Releases what the entry points, the execution record and the entry
// record hold.
void ReleaseDSExecRecords(UPtr ds);
