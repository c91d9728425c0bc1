// Start-up and shutdown of the file manager. The file operations are not
// built yet; start-up has nothing to create until they are.
#include "zr/files.h"

MgErr FMgrInit(void) { return kErrNone; }
void FMgrExit(void) {}
