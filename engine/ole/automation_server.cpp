// Registration of the engine's automation server. There is no automation
// system on this platform yet: both answer "not supported in this engine".
#include "zr/automation.h"
#include "zr/debug.h"

MgErr AutoServerRegister(void) {
  DPrintf("automation server registration is not supported");
  return kErrNotSupported;
}

MgErr AutoServerUnregister(void) {
  DPrintf("automation server unregistration is not supported");
  return kErrNotSupported;
}
