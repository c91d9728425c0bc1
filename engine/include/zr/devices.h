// Devices served by driver code, and the countdown thread.
#pragma once

#include "zr/types.h"

MgErr DevMgrInit(void);
void DevMgrExit(void);
MgErr CDMgrInit(void);
void CDMgrFinish(void);
