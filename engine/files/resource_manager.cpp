// Start-up and shutdown of the resource manager. Resource files are not
// built yet; start-up has nothing to create until they are.
#include "zr/resources.h"

MgErr RMgrInit(void) { return kErrNone; }
void RMgrExit(void) {}
