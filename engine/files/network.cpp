// Start-up and shutdown of the network connection layer. Connections are
// not built yet; start-up has nothing to create until they are.
#include "zr/network.h"

MgErr NCInit(void) { return kErrNone; }
void NCExit(void) {}
