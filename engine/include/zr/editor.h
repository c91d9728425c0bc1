// What the manager needs of the dialog and VI document services.
#pragma once

#include "zr/types.h"

// 1: allocates the permanent tables of the editor services; 0: frees them.
void AppAZPermAlloc(int32 start);
// Frees the buffers of the default printer set-up at shutdown.
void PrintBuffersFinish(void);
