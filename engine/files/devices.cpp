// Start-up and shutdown of the device manager and the countdown manager.
// Devices and the countdown thread are not built yet.
#include "zr/devices.h"

MgErr DevMgrInit(void) { return kErrNone; }
void DevMgrExit(void) {}
MgErr CDMgrInit(void) { return kErrNone; }
void CDMgrFinish(void) {}
