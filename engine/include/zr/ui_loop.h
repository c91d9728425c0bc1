// The main loop's level and wake mode, as outside callers and blocking
// calls on the user-interface thread see them.
#pragma once

#include "zr/types.h"

// Wake modes of the main loop; mode 3 wakes it with a posted message.
enum : int32 { kWakeModeDefault = 0, kWakeModeQuick = 1, kWakeModePostedMessage = 3 };

// 1 when the main loop is not inside a nested loop (or a modal dialog).
int32 WIsAtRootLevel(void);
// Sets the main loop's wake mode: the old mode.
int32 WSetWakeMode(int32 mode);
