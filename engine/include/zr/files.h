// The file manager.
#pragma once

#include "zr/types.h"

// Start-up and shutdown of the file manager (manager start-up).
MgErr FMgrInit(void);
void FMgrExit(void);
