// The hand-out rule shared by the input buffers over bytes held in memory.
#pragma once

#include "zr/types.h"

namespace zr_streams {
// Hands out the next n of the size bytes at data, from *position, under the
// InputBuf rules: exact mode (actual NULL) records 74 in *state when fewer
// than n are left; partial mode cuts n to what is left. *error receives
// *state; a state already in error hands out nothing.
const uInt8 *TakeMemoryRun(const uInt8 *data, int32 size, int32 *position, uInt32 n, MgErr *state, MgErr *error,
                           int32 *actual);
}  // namespace zr_streams
