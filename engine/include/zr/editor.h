// What the manager needs of the dialog and VI document services.
#pragma once

#include "zr/path.h"
#include "zr/types.h"

// 1: allocates the permanent tables of the editor services; 0: frees them.
void AppAZPermAlloc(int32 start);
// Frees the buffers of the default printer set-up at shutdown.
void PrintBuffersFinish(void);
// 0 when name is a valid name for a file in folder (skip is the file
// manager's skip flag); otherwise 1, with item 1 of the engine's string
// list 11500 in message when one is given.
[[nodiscard]] MgErr FNameCheck(ConstPStr name, Path folder, int32 skip, PStr message);
