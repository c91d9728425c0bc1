// The resource manager.
#pragma once

#include "zr/types.h"

// Start-up and shutdown of the resource manager (manager start-up).
MgErr RMgrInit(void);
void RMgrExit(void);
