// The proxy-caller record of a VI reference opened for calling: the record
// whose first word is the handle of the data space that a call through the
// reference runs (a proxy caller of the VI, with its synchronous-call
// record).
#pragma once

#include "zr/types.h"

// 0 with *record; 1026 for an unknown reference; 53 while the engine makes
// no proxy callers for references (the least form: every known reference).
[[nodiscard]] MgErr VIRefGetVIParamTable(uInt32 viRef, void **record);
