// The target protocol's state that the loader consults: no host ever
// connects to this engine until the protocol exists.
#include "zr/server.h"

Bool32 TargetHostConnected(void) { return 0; }
