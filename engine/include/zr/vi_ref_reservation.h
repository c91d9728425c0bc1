// The reservation of a VI reference (its property 504): idle, or
// reserved for running, which holds the VI ready for calls through the
// reference. Main thread only.
#pragma once

#include "zr/types.h"

struct ZRVIRef;

enum : int32 { kVIRefIdle = 0, kVIRefReservedForEditing = 1, kVIRefReservedForRunning = 2 };
constexpr MgErr kErrVIRefReservation = 1027;  // the reference is not in the state the operation needs

// Sets the reference's reservation: nothing when it is current; otherwise
// the current one is released, then 0 stored, 1 answered 1027 (editing is
// not available) and 2 checked and stored: 1035 for a VI of another kind
// than top level, 1003 for a VI that cannot run, 1000 for a
// non-reentrant VI that runs; any other state 1.
[[nodiscard]] MgErr VIRefSetReservation(ZRVIRef *ref, int32 state);
