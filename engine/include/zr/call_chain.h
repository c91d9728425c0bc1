// The call chain: the names of the VIs that called the running VI, from
// the VI itself out to the top-level VI. A probe appears as a line naming
// the probed signal, followed by the VI it probes.
#pragma once

#include "zr/strings.h"
#include "zr/types.h"

// The text of a probe's line in a call chain.
#define ZR_PROBE_CHAIN_LINE "*** PROBE of signal #%d"

// The chain of the data space that the calling thread runs, into an array
// of long strings (*array is resized, its element handles reused). The
// level count and the total length of the names are stored when asked for.
// 1 (count 0) when ds or array is missing, the thread runs no VI code or
// runs another data space; else 0 or the first resizing error.
extern "C" MgErr GetCallChain(UPtr ds, UHandle *array, int32 *count, int32 *totalLength);
// The same for the current data space of the calling thread, without count
// and length; 1 outside an execution thread.
ZR_EXPORT MgErr CallChain(UHandle *array);
// The chain of ds as one text, the names joined by "->", in a new DS
// long-string handle; 0 or the error that left *text null.
[[nodiscard]] MgErr CallChainText(UPtr ds, LStrHandle *text);

// A chain of callers deeper than this is taken to be damaged.
constexpr int32 kMaxCallerDepth = 10000;

struct VI;
// The data space of ds's current caller, its VI into *vi (when vi is not
// null); null, and *vi null, when ds has no caller or runs as its own root.
UPtr GetCallerInfo(UPtr ds, VI **vi);
// Under ds's rights lock, when ds is busy: the outermost data space of its
// chain of current callers (its self handle), or with stopAtSuspended the
// first one whose VI is suspended (state 9); null when ds is not busy or
// no caller qualifies.
UHandle FindTopCallerDS(UHandle ds, Bool32 stopAtSuspended);
